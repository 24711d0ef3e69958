/*
 * Keeps a single manager that pairs texture frames with video players. Static initialisation hands
 * its start, update and shutdown to the render system as hooks. An update reads the players in
 * turn into one shared buffer, so each picture is uploaded before the next read can overwrite it.
 */
#include "engine/internals/video/video_man.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/logger/logger.h"

#include <physfs.h>

#include <algorithm>

namespace
{
VideoMan* instance_ = nullptr;

// The render system drives the manager without linking this library.
const bool hookInstalled = [] {
    // The lambda looks the instance up at each call, as none exists yet when the hook is set.
    RenderSystem::setVideoHook(
        {&VideoMan::initialize, [](float dt) { VideoMan::instance()->update(dt); }, &VideoMan::shutdown});
    return true;
}();
}

VideoMan::VideoMan() : rgbBuffer_(new std::uint8_t[BufferSize]) {}

void VideoMan::initialize()
{
    ORB_CHECK(instance_ == nullptr);
    if (!instance_)
        instance_ = new VideoMan;
}

void VideoMan::shutdown()
{
    ORB_CHECK(instance_ != nullptr);
    delete instance_;
    instance_ = nullptr;
}

VideoMan* VideoMan::instance()
{
    ORB_CHECK(instance_);
    return instance_;
}

bool VideoMan::exists()
{
    return instance_ != nullptr;
}

VideoParameters VideoMan::registerTextureFrame(const std::string& fileName, TextureFramePlain* frame, bool looped)
{
    const char* filename = fileName.c_str();
    ORB_CHECK(PHYSFS_exists(filename));
    boost::intrusive_ptr<VideoPlayer> player(new VideoPlayer);
    player->init(fileName, looped);
    // For a file that could not be opened, init only logs; this call then throws, before an entry
    // is added.
    const VideoParameters parameters = player->getVideoParameters();
    entries_.emplace_back(frame, std::move(player));
    return parameters;
}

void VideoMan::unregisterTextureFrame(TextureFramePlain* frame)
{
    // Removes the first match only: a frame registered twice keeps its later entry.
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [frame](const Entry& entry) { return entry.first == frame; });
    if (found != entries_.end())
        entries_.erase(found);
}

bool VideoMan::isPlaying(TextureFramePlain* frame) const
{
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [frame](const Entry& entry) { return entry.first == frame; });
    return found != entries_.end() && found->second->isPlaying();
}

void VideoMan::update(float dt)
{
    // The dt of a paused update is discarded, so videos resume where they stood.
    if (paused_)
        return;
    // A count of 1 is the entry's own pointer, so nobody else holds the frame.
    std::erase_if(entries_, [](const Entry& entry) { return entry.first->referenceCount() == 1; });
    for (const Entry& entry : entries_)
    {
        try
        {
            const std::uint32_t size = entry.second->readData(rgbBuffer_.get(), BufferSize, dt);
            if (size == 0)
                continue;
            entry.first->updateContent(rgbBuffer_.get(), size, std::nullopt);
            entry.first->synchronize();
        }
        catch (const std::exception& error)
        {
            ORB_LOG_ERROR("Video on texture '%s' stopped: %s", entry.first->getName().text.c_str(), error.what());
            // Catching inside the loop lets the other videos advance; the stopped one stays
            // registered and delivers 0 bytes from then on.
            entry.second->stop();
        }
    }
}
