#include "platform/window/video_system.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <sstream>

namespace Platform
{
namespace
{
std::mutex videoMutex;
std::weak_ptr<VideoSystem> current;

// SDL_VIDEODRIVER (or its hint) is a comma-separated list of driver names.
bool isRequested(const char* driver)
{
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (wanted == nullptr)
        return false;
    std::istringstream names(wanted);
    std::string name;
    while (std::getline(names, name, ','))
        if (SDL_strcasecmp(name.c_str(), driver) == 0)
            return true;
    return false;
}

std::string describeVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(name) + " is \"" + value + "\"" : std::string(name) + " is not set";
}

void report(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}
}

VideoSystem::~VideoSystem()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool VideoSystem::isHeadless(const char* driver)
{
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
}

std::shared_ptr<VideoSystem> VideoSystem::acquire(std::string* error)
{
    std::lock_guard lock(videoMutex);
    if (auto running = current.lock())
        return running;
    // Closing the window is one close request: SDL would follow the window's
    // close event with a quit event when it is the last window. Quit events
    // still come from SIGINT, SIGTERM and the session ending.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        report(error, std::string("no display: ") + SDL_GetError());
        return nullptr;
    }
    // With no display SDL falls back to drawing off screen, where the game
    // would run unseen.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && isHeadless(driver) && !isRequested(driver))
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        report(error, "no display: none could be opened (" + describeVariable("DISPLAY") + ", " +
                          describeVariable("WAYLAND_DISPLAY") + "); set SDL_VIDEODRIVER=" + driver +
                          " to run without one");
        return nullptr;
    }
    std::shared_ptr<VideoSystem> video(new VideoSystem());
    current = video;
    return video;
}
}
