#pragma once

#include "game/src/gamecore/fuzz/memory_mount.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace FuzzSupport
{
// Logging, PhysicsFS and the resource system, readied on the first call.
void setUpGameSystems();

// The input cut at its zero bytes into up to count parts; parts past the
// input's end stay empty.
template <std::size_t count>
std::array<std::string_view, count> splitAtZeroBytes(std::string_view input)
{
    std::array<std::string_view, count> parts;
    std::size_t start = 0;
    for (std::string_view& part : parts)
    {
        if (start > input.size())
            break;
        const std::size_t end = std::min(input.find('\0', start), input.size());
        part = input.substr(start, end - start);
        start = end + 1;
    }
    return parts;
}

// The files plus the script templates: "stdafx.lua" empty, every other one
// the given script.
MemoryFiles withScriptTemplates(MemoryFiles files, std::string_view script);
}
