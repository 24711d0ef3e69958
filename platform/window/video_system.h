#pragma once

#include <memory>
#include <string>

namespace Platform
{
// Keeps SDL's video subsystem running while any holder exists.
class VideoSystem
{
public:
    ~VideoSystem();
    VideoSystem(const VideoSystem&) = delete;
    VideoSystem& operator=(const VideoSystem&) = delete;

    // Starts the video subsystem on first use; null with the reason in error
    // when there is no display. SDL's headless drivers ("offscreen", "dummy")
    // count as a display only when SDL_VIDEODRIVER asks for them.
    static std::shared_ptr<VideoSystem> acquire(std::string* error);
    // Whether the driver named is one of SDL's headless ones.
    static bool isHeadless(const char* driver);

private:
    VideoSystem() = default;
};
}
