#pragma once

#include <cstdint>
#include <vector>

namespace Platform
{
struct DisplayMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0; // Hz, 0 when unknown
};

// Modes the first display offers (unsorted, possibly repeated).
std::vector<DisplayMode> displayModes();
// The first display's current mode.
DisplayMode desktopDisplayMode();
// The part of the first display not taken by panels and docks.
struct WorkArea
{
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
};
WorkArea workArea();
}
