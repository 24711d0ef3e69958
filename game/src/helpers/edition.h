#pragma once

#include <cstdint>

// The edition of the build, chosen by the configuration. The numbers are the
// edition indexes that select content blocks in location files.
enum class Edition : std::int32_t
{
    Original = 0,
    Collectors = 1,
    Survey = 2,
    Screensaver = 4,
};
