/*
 * Checks that a rectangle of integer edges counts points on its edges as inside, and that edges
 * out of order are logged as a failed check yet stored unchanged.
 */
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/rect.h"

#include <gtest/gtest.h>

namespace
{
struct ContainsCase
{
    Rect rect;
    int x;
    int y;
    bool inside;
};

TEST(RectTest, ContainmentIncludesEveryEdge)
{
    // Equal edges still hold one point: {0, 0, 0, 0} contains (0, 0) but not (1, 0).
    const ContainsCase cases[] = {
        {{0, 0, 0, 0}, 0, 0, true},     {{0, 0, 0, 0}, 1, 0, false},      {{0, 0, 10, 10}, 10, 10, true},
        {{0, 0, 10, 10}, 0, 10, true},  {{0, 0, 10, 10}, 10, 0, true},    {{0, 0, 10, 10}, 5, 5, true},
        {{0, 0, 10, 10}, 11, 5, false}, {{0, 0, 10, 10}, 5, -1, false},   {{0, 0, 10, 10}, -1, 5, false},
        {{0, 0, 10, 10}, 5, 11, false}, {{-5, -8, -2, -3}, -2, -8, true}, {{-5, -8, -2, -3}, -1, -8, false},
    };
    LogCapture capture;
    for (const ContainsCase& c : cases)
        EXPECT_EQ(c.rect.contains(c.x, c.y), c.inside)
            << "(" << c.rect.left_ << ", " << c.rect.top_ << ", " << c.rect.right_ << ", " << c.rect.bottom_
            << ") and (" << c.x << ", " << c.y << ")";
    EXPECT_TRUE(capture.lines().empty());
}

TEST(RectTest, EdgesOutOfOrderAreReportedAndKept)
{
    LogCapture capture;
    const Rect rect(5, 0, 4, 10);
    EXPECT_TRUE(capture.hasFailedCheck("left_ <= right_", "Rect::Rect"));
    // Top 0 and bottom 10 are in order, so only the horizontal pair may be reported.
    EXPECT_FALSE(capture.hasFailedCheck("top_ <= bottom_"));
    EXPECT_EQ(rect, (Rect{5, 0, 4, 10}));

    // No x satisfies both 5 <= x and x <= 4, so even the edge values are outside.
    for (const int x : {3, 4, 5, 6})
        EXPECT_FALSE(rect.contains(x, 5));
    // The function name tells this report from the constructor's, which the same capture already
    // holds.
    EXPECT_TRUE(capture.hasFailedCheck("left_ <= right_", "Rect::contains"));
}

TEST(RectTest, SetByCoordsStoresAndChecksTheEdges)
{
    LogCapture capture;
    Rect rect;
    rect.setByCoords(1, 2, 3, 4);
    EXPECT_EQ(rect.left_, 1);
    EXPECT_EQ(rect.top_, 2);
    EXPECT_EQ(rect.right_, 3);
    EXPECT_EQ(rect.bottom_, 4);
    EXPECT_TRUE(capture.lines().empty());

    rect.setByCoords(0, 9, 10, 8);
    EXPECT_TRUE(capture.hasFailedCheck("top_ <= bottom_", "Rect::setByCoords"));
    EXPECT_EQ(rect.top_, 9);
    EXPECT_EQ(rect.bottom_, 8);
}
}
