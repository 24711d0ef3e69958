// The input is a streamed music or voice file ("/fuzz.ogg"), opened by the
// sound system through the virtual file system as music is, once played
// through and once looped.
#include "engine/internals/engine/fuzz/scratch_folder.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound_al/sound_system_al.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        // No sound card: OpenAL mixes into nothing.
        setenv("ALSOFT_DRIVERS", "null", 0);
        GlobalConfig::initialize(false, false);
        ScratchFolder::mount("orb_ogg_stream_fuzz_");
        Rs::ResourceSystem::initialize(1);
        SoundSystemAL::initialize();
        return true;
    }();
    (void)ready;
    std::ofstream(ScratchFolder::path() / "fuzz.ogg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    // A played-through stream decodes the whole input into its three buffers;
    // a looped one fills them with as many rounds of it as they hold.
    for (const bool looped : {false, true})
    {
        const std::unique_ptr<SoundStream> stream = SoundSystem::instance().createStream("fuzz", looped);
        if (!stream)
            continue;
        for (int update = 0; update < (looped ? 1 : 4) && stream->update(1.0f); ++update)
        {
        }
    }
    return 0;
}
