#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Harness
{
// Channels within 6 of each other; alpha is not compared. A failure names
// both colours in hex.
inline ::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 6)
        {
            char text[40];
            std::snprintf(text, sizeof text, "0x%06x instead of 0x%06x", unsigned(actual & 0xffffffu),
                          unsigned(expected & 0xffffffu));
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}
}
