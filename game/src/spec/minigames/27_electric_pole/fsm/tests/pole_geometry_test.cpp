// The segment test over one table of geometries, and the wire's tiling.
#include "game/src/spec/minigames/27_electric_pole/fsm/pole_geometry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <vector>

namespace PoleGeometryTests
{
using namespace FsmStates::LocationStates::Puzzles::ElectricPole;
using Points = std::vector<Vector2>;

// Matches no connector and no point, so every wire in the case is tested.
constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

// The wire is laid from (0, 0) to (100, 0) unless said; pins 0 and 1 are its ends and skipped.
TEST(PoleSegmentTest, PinsNearTheWireAndWiresItCrossesSpark)
{
    // Beside the wire the clearance of 15 counts as a hit: a pin at 50, 15 sparks and one at 50,
    // 15.5 does not. Beyond an end exactly 15 is a miss and 14 a hit. A pin at 5, 5 is near both
    // the end and the wire, so it is reported twice.
    const struct
    {
        const char* name;
        Vector2 b;
        Points otherPins;
        // One list of points per connector, with a wire between neighbours: three points make two
        // wires.
        PointPositions wires;
        // Connector and point. Holding the middle point of three leaves out both wires; otherwise
        // they cross at x 50 and, halfway from 50 to 60, at x 55.
        PointRef held;
        bool hit;
        Points sparks;
    } cases[] = {
        {"a wire of no length", {0, 0}, {{0, 0}}, {}, {none, none}, true, {}},
        {"a pin exactly the clearance off the wire", {100, 0}, {{50, 15}}, {}, {none, none}, true, {{50, 15}}},
        {"a pin farther off", {100, 0}, {{50, 15.5f}}, {}, {none, none}, false, {}},
        {"a pin exactly the clearance beyond an end", {100, 0}, {{115, 0}}, {}, {none, none}, false, {}},
        {"a pin nearer beyond an end", {100, 0}, {{114, 0}}, {}, {none, none}, true, {{114, 0}}},
        {"a pin near an end and beside the wire, twice", {100, 0}, {{5, 5}}, {}, {none, none}, true, {{5, 5}, {5, 5}}},
        {"a diagonal wire past a pin", {100, 100}, {{50, 40}}, {}, {none, none}, true, {{50, 40}}},
        {"a wire crossed", {100, 0}, {}, {{{50, -20}, {50, 20}}}, {none, none}, true, {{50, 0}}},
        {"a crossing off the middle", {100, 0}, {}, {{{20, -10}, {40, 30}}}, {none, none}, true, {{25, 0}}},
        {"a wire only touched", {100, 0}, {}, {{{50, 0}, {50, 20}}}, {none, none}, false, {}},
        {"a wire beyond the end", {100, 0}, {}, {{{150, -20}, {150, 20}}}, {none, none}, false, {}},
        {"the held point's own wires", {100, 0}, {}, {{{50, -20}, {50, 20}, {60, -20}}}, {0, 1}, false, {}},
        {"another connector's wires",
         {100, 0},
         {},
         {{{50, -20}, {50, 20}, {60, -20}}},
         {1, 1},
         true,
         {{50, 0}, {55, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The two ends are pins 0 and 1, the indices passed as skipped, so the case's own pins
        // start at 2.
        Points pins{{0, 0}, c.b};
        pins.insert(pins.end(), c.otherPins.begin(), c.otherPins.end());
        // A spark already in the list must survive the call.
        Points sparks{{-1, -1}};
        EXPECT_EQ(segmentTest({0, 0}, c.b, pins, 0, 1, c.wires, c.held.first, c.held.second, sparks), c.hit);
        Points expected{{-1, -1}};
        expected.insert(expected.end(), c.sparks.begin(), c.sparks.end());
        ASSERT_EQ(sparks.size(), expected.size()) << "the sparks are appended";
        for (std::size_t i = 0; i < sparks.size(); ++i)
        {
            EXPECT_NEAR(sparks[i].x, expected[i].x, 1e-3f) << i;
            EXPECT_NEAR(sparks[i].y, expected[i].y, 1e-3f) << i;
        }
    }
}

TEST(PoleWireTiling, OneCopyOfThePictureKeepsItsAspectAtTheWiresHeight)
{
    // The wire is 128 / 16 = 8 heights long and a copy 64 / 16 = 4, which gives 2 copies. At
    // height 32 a copy grows to 128 long, so one fits.
    EXPECT_FLOAT_EQ(wireTextureRight(128, 16, 64, 16), 2.0f);
    EXPECT_FLOAT_EQ(wireTextureRight(128, 32, 64, 16), 1.0f);
    EXPECT_FLOAT_EQ(wireTextureRight(0, 16, 64, 16), 0.0f);
    // A zero height or frame must give one copy instead of a division by zero.
    EXPECT_FLOAT_EQ(wireTextureRight(128, 0, 64, 16), 1.0f) << "no height yet";
    EXPECT_FLOAT_EQ(wireTextureRight(128, 16, 0, 0), 1.0f) << "no frame yet";
}
}
