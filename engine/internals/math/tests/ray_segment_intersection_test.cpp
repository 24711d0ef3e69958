/*
 * Checks where a ray meets a segment parallel to an axis, given by its fixed coordinate and its
 * two ends. One table serves both orientations, the vertical test exchanging x and y of origin and
 * direction. A log capture shows that the valid segment reports nothing, while ends out of order
 * do.
 */
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/ray_segment_intersection.h"

#include <gtest/gtest.h>

namespace
{
// Written for the horizontal segment y = 5, x in [0, 10]; the vertical test
// runs the same cases with the axes exchanged.
struct RayCase
{
    const char* what;
    Vector2 origin;
    Vector2 direction;
    bool hit;
    // Where the hit lies, in multiples of direction rather than in length: from (4, 9) along (0,
    // -2) the line y = 5 is reached at t = 2. Not compared for a miss.
    float t;
};

constexpr float segmentLine = 5.0f;
constexpr float segmentMin = 0.0f;
constexpr float segmentMax = 10.0f;

// A ray running along the line hits at the end it meets first: from x = -4 with step 2 it reaches
// x = 0 at t = 2. From (0, 0) along (3, 1) the line is met at x = 15, beyond the segment.
const RayCase rayCases[] = {
    {"origin on the segment", {3, 5}, {0, 1}, true, 0.0f},
    {"origin on an end, pointing away", {10, 5}, {1, 0}, true, 0.0f},
    {"crossing from below", {0, 0}, {1, 1}, true, 5.0f},
    {"crossing from above, scaled direction", {4, 9}, {0, -2}, true, 2.0f},
    {"crossing exactly at an end", {-5, 0}, {1, 1}, true, 5.0f},
    {"crossing the line beside the segment", {0, 0}, {3, 1}, false, 0.0f},
    {"pointing away from the line", {5, 0}, {0, -1}, false, 0.0f},
    {"along the line from the left", {-4, 5}, {2, 0}, true, 2.0f},
    {"along the line from the right", {14, 5}, {-1, 0}, true, 4.0f},
    {"along the line pointing away", {-4, 5}, {-1, 0}, false, 0.0f},
    {"parallel beside the line", {-4, 6}, {1, 0}, false, 0.0f},
    {"no direction", {-4, 5}, {0, 0}, false, 0.0f},
};

TEST(RayWithSegmentTest, HorizontalSegment)
{
    LogCapture capture;
    for (const RayCase& c : rayCases)
    {
        // No expected t is negative, so a hit that left t unset would fail.
        float t = -1.0f;
        EXPECT_EQ(Math::intersectRayWithSegmentHoriz(c.origin, c.direction, segmentLine, segmentMin, segmentMax, t),
                  c.hit)
            << c.what;
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(t, c.t) << c.what;
        }
    }
    EXPECT_TRUE(capture.lines().empty());
}

TEST(RayWithSegmentTest, VerticalSegment)
{
    LogCapture capture;
    for (const RayCase& c : rayCases)
    {
        const Vector2 origin(c.origin.y, c.origin.x);
        const Vector2 direction(c.direction.y, c.direction.x);
        float t = -1.0f;
        EXPECT_EQ(Math::intersectRayWithSegmentVert(origin, direction, segmentLine, segmentMin, segmentMax, t), c.hit)
            << c.what;
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(t, c.t) << c.what;
        }
    }
    EXPECT_TRUE(capture.lines().empty());
}

TEST(RayWithSegmentTest, SegmentEndsOutOfOrderAreReported)
{
    LogCapture capture;
    float t = 0.0f;
    // The check is strict: a segment with both ends at 2 is reported, as is the reversed one
    // below.
    Math::intersectRayWithSegmentHoriz(Vector2(0, 0), Vector2(0, 1), 1.0f, 2.0f, 2.0f, t);
    EXPECT_TRUE(capture.hasFailedCheck("segMinX < segMaxX", "Math::intersectRayWithSegmentHoriz"));
    Math::intersectRayWithSegmentVert(Vector2(0, 0), Vector2(1, 0), 1.0f, 3.0f, -3.0f, t);
    EXPECT_TRUE(capture.hasFailedCheck("segMinY < segMaxY", "Math::intersectRayWithSegmentVert"));
}
}
