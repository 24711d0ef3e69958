// A bubble drawn for real; the render world comes from bubble_test.cpp in
// the same program.
#include "engine/internals/engine/gui/tests/bubble_test_support.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"

#include <gtest/gtest.h>

using namespace DrawingTest;
using namespace GuiTest;

namespace
{
// Draws one bubble and compares the pixels around it with colours worked out from the expected
// layout.
TEST_F(BubbleTest, BubbleIsDrawnFromItsPartsWithRepeatedTiles)
{
    // Wrap addressing lets texture coordinates above 1 repeat the tile, and point filtering keeps
    // texel colours unmixed so they can be compared.
    write("materials/wrap.mat", R"(<material><samplers><sampler channel="0">
        <combine color="modulate" alpha="modulate"/>
        <args><color arg1="texture" arg2="color"/><alpha arg1="texture" arg2="color"/></args>
        <texture id="textureDiffuse"><address u="wrap" v="wrap"/><filter min="point" max="point" mip="none"/></texture>
    </sampler></samplers>
    <alphablend enabled="true" srcfactor="srcalpha" destfactor="invsrcalpha"/>
    <ztest enabled="false"/><zwrite enabled="false"/></material>)");
    // Only the width is set, so the height stays at its automatic 24.
    std::string element = bubble(R"(<position x="100" y="100"/><size width="32"/><material src="materials/wrap.mat"/>
        <pointer anchor="bottom"/><origin at="left_top"/>)");
    const std::string pointer = R"(<bottom src="b/pointer.tga")";
    // Bottom alignment moves the pointer from the tile's middle to its lower edge, 24 below the
    // top of the bubble.
    element.replace(element.find(pointer), pointer.size(), pointer + R"( align_vert="bottom")");
    const auto manager = loadBubble(element);
    ASSERT_TRUE(errors().empty()) << errors().front();
    const std::shared_ptr<SceneCaptureStage> frame = drawFrame(manager->getScene());

    // 32 by 24: corners of 10, the middle column 12 wide (three repeats of
    // the striped tiles), the middle row 4 high; the pointer 12 by 8 below
    // the bottom tile, centred on it.
    const auto expected = [](int x, int y) -> uint32_t {
        const int u = x - 100;
        const int v = y - 100;
        // Tested before the outside case, because the pointer's rows 24 to 31 lie below the
        // bubble's own 24 rows. The mask keeps the low 24 bits.
        if (u >= 10 && u < 22 && v >= 24 && v < 32)
            return kPointer & 0xFFFFFFu;
        if (u < 0 || u >= 32 || v < 0 || v >= 24)
            return 0u;
        const bool middleColumn = u >= 10 && u < 22;
        const bool middleRow = v >= 10 && v < 14;
        if (middleColumn && middleRow)
            return kCenter & 0xFFFFFFu;
        if (middleRow)
            return kSide & 0xFFFFFFu;
        if (middleColumn)
            return ((u - 10) % 4 < 2 ? kStripeA : kStripeB) & 0xFFFFFFu;
        return kCorner & 0xFFFFFFu;
    };
    // Counts all wrong pixels but prints the first eight, so a shifted picture does not flood the
    // output.
    int wrong = 0;
    for (int y = 90; y < 140; ++y)
        for (int x = 90; x < 140; ++x)
            if (!closeRgb(frame->rgbAt(x, y), expected(x, y)) && wrong++ < 8)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << frame->rgbAt(x, y)
                              << ", expected " << expected(x, y);
    EXPECT_EQ(wrong, 0);
}
}
