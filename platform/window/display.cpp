/*
 * Answers questions about display 0 through SDL and converts the results into the engine's own
 * structs. A failed query gives a zeroed struct or a shorter list instead of an error.
 */
#include "platform/window/display.h"

#include <SDL.h>

namespace Platform
{
namespace
{
DisplayMode fromSdl(const SDL_DisplayMode& mode)
{
    return {static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), static_cast<uint32_t>(mode.refresh_rate)};
}
}

std::vector<DisplayMode> displayModes()
{
    std::vector<DisplayMode> modes;
    int count = SDL_GetNumDisplayModes(0);
    // SDL reports a failed count as a negative number, which skips the loop.
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back(fromSdl(mode));
    }
    return modes;
}

DisplayMode desktopDisplayMode()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {};
    return fromSdl(mode);
}

WorkArea workArea()
{
    SDL_Rect area;
    // Full bounds stand in when usable ones are unavailable.
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0)
        return {};
    return {area.x, area.y, static_cast<uint32_t>(area.w), static_cast<uint32_t>(area.h)};
}
}
