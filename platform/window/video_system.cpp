#include "platform/window/video_system.h"

#include <SDL.h>

#include <mutex>

namespace Platform
{
namespace
{
std::mutex videoMutex;
std::weak_ptr<VideoSystem> current;
}

VideoSystem::~VideoSystem()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::shared_ptr<VideoSystem> VideoSystem::acquire(std::string* error)
{
    std::lock_guard lock(videoMutex);
    if (auto running = current.lock())
        return running;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        if (error != nullptr)
            *error = SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<VideoSystem> video(new VideoSystem());
    current = video;
    return video;
}
}
