// Feeds the video player arbitrary files, once played through and once
// looped, with updates short and long.
#include "engine/internals/logger/global_config.h"
#include "engine/internals/video/video_player.h"

#include <boost/intrusive_ptr.hpp>
#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace
{

// The player reads through the virtual file system: each input becomes the
// one file of a private folder, removed when the run ends.
struct InputFolder
{
    std::string path = "/tmp/fuzz_video_player_" + std::to_string(getpid());

    InputFolder()
    {
        std::filesystem::create_directory(path);
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        PHYSFS_mount(path.c_str(), nullptr, 0);
    }
    ~InputFolder() { std::filesystem::remove_all(path); }
};

const std::string& folder()
{
    static const InputFolder input;
    return input.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream(folder() + "/input.ogv", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    static const std::unique_ptr<std::uint8_t[]> frame(new std::uint8_t[VideoPlayer::MaxFrameBytes]);

    for (bool looped : {false, true})
    {
        boost::intrusive_ptr<VideoPlayer> player(new VideoPlayer);
        try
        {
            player->init("input.ogv", looped);
            player->getVideoParameters();
            for (float dt : {0.0f, 0.04f, 0.25f, 1.0f, 0.01f})
                player->readData(frame.get(), VideoPlayer::MaxFrameBytes, dt);
        }
        catch (const std::runtime_error&)
        {
        }
    }
    return 0;
}
