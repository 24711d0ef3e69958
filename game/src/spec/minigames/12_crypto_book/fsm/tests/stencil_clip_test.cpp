// Where the cursor may go while the stencil is held, and the hint's packed value.
#include "game/src/spec/minigames/12_crypto_book/fsm/stencil_clip.h"

#include <gtest/gtest.h>

#include <climits>

namespace StencilClipTests
{
using namespace FsmStates::LocationStates::Puzzles::CryptoBook;

// A 200 by 100 stencil with its pivot in the middle.
const StencilShape stencil{{100, 50}, 200, 100};

TEST(StencilClipRect, KeepsTheWholeStencilOnTheScreenAboveTheExitRectangle)
{
    // Each row gives the limits as left, top, right, bottom. Grabbed 50 beyond the left edge, the
    // left limit 100 - 150 is raised to 0 and the right one is 1024 - 250 = 774. With the exit top
    // at 800 and the grab 10 below the stencil, 800 + 10 is cut to the screen's 768. In the row
    // with fractions, 10.7 + 0.6 becomes 11 and 20.2 - 10.7 - 0.6 = 8.9 takes off 8.
    const struct
    {
        const char* name;
        std::optional<StencilShape> shape;
        Vector2 grabOffset;
        int exitTop;
        Rect rect;
    } cases[] = {
        {"grabbed at the pivot", stencil, {0, 0}, 604, {100, 50, 924, 554}},
        {"grabbed at the top left corner", stencil, {-100, -50}, 604, {0, 0, 824, 504}},
        {"grabbed at the bottom right corner", stencil, {100, 50}, 604, {200, 100, 1024, 604}},
        {"grabbed at the top right corner", stencil, {100, -50}, 604, {200, 0, 1024, 504}},
        {"grabbed beyond the left edge", stencil, {-150, 0}, 604, {0, 50, 774, 554}},
        {"an exit rectangle lower down", stencil, {0, 0}, 700, {100, 50, 924, 650}},
        {"an exit rectangle below the screen", stencil, {100, 60}, 800, {200, 110, 1024, 768}},
        {"fractions towards zero", StencilShape{{10.7f, 5.5f}, 20.2f, 10.9f}, {0.6f, 0.6f}, 604, {11, 6, 1016, 600}},
        {"no stencil", std::nullopt, {30, 40}, 604, {0, 0, 1024, 604}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stencilClipRect(c.shape, c.grabOffset, c.exitTop), c.rect) << c.name;
}

TEST(StencilHintValue, PacksTheWholeUnitsAsHalvesAndWrapsBeyondThem)
{
    EXPECT_EQ(packedHintValue({100.9f, 120.2f}), 120 * 65536 + 100);
    EXPECT_EQ(packedHintValue({0, 0}), 0);
    // Off the 16 bits the halves run into each other.
    EXPECT_EQ(packedHintValue({70000, 1}), 65536 + 70000);
    // As 32 unsigned bits, x is all ones and y adds nothing, so the sum reads back as -1.
    EXPECT_EQ(packedHintValue({-1, 0}), -1);
    EXPECT_EQ(truncated(-2.7f), -2);
    // The upper limit is a float, and the nearest one that still fits an int is 2147483520, not
    // INT_MAX.
    EXPECT_EQ(truncated(1e20f), 2147483520);
    EXPECT_EQ(truncated(-1e20f), INT_MIN);
    EXPECT_EQ(truncated(std::numeric_limits<float>::quiet_NaN()), 0);
}
}
