// The inventory bar drawn over the sample yard and read back from the window:
// the carried item's slot in shades of gray, its own colours once it is put
// back, and the count of a collectable item over its picture.
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/hud/tests/inventory_bar_support.h"

#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace InventoryBar
{
namespace
{
using FsmStates::PickedInventoryItem;

struct Rgb
{
    int r;
    int g;
    int b;
};

Rgb rgbOf(std::uint32_t argb)
{
    return {int((argb >> 16) & 0xff), int((argb >> 8) & 0xff), int(argb & 0xff)};
}

// The rope's picture (tools' tan disc) at its opaque middle, and its weighted gray.
constexpr Rgb ropeColour{194, 163, 107};
constexpr int ropeGray = 164;
// The counts' colour in the layout.
constexpr Rgb countColour{0xef, 0xe6, 0xd2};

bool near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels of the widget's rectangle close to the colour.
int pixelsNear(const GameHarness::Frame& frame, int left, int top, int width, int height, const Rgb& colour)
{
    int count = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            count += near(rgbOf(frame.pixel(std::uint32_t(x), std::uint32_t(y))), colour, 24);
    return count;
}

class BarDrawingTest : public BarTest
{
protected:
    static Rgb middleOf(const GameHarness::Frame& frame, const Gui::Widget& widget)
    {
        return rgbOf(frame.pixel(std::uint32_t(layoutX(widget) + widget.getWidth() / 2),
                                 std::uint32_t(layoutY(widget) + widget.getHeight() / 2)));
    }
    // The count is written over the slot's picture.
    static int countPixels(const GameHarness::Frame& frame, const InventorySlot& slot)
    {
        const Gui::Widget& item = slot.getItem();
        return pixelsNear(frame, layoutX(item), layoutY(item), item.getWidth(), item.getHeight(), countColour);
    }
};

TEST_F(BarDrawingTest, TheCarriedItemShowsInGrayAndACollectableItemItsCount)
{
    give({"rope", "lens_shard", "lens_shard"});
    const InventorySlot& rope = bar().getSlots().at(0);
    const InventorySlot& shards = bar().getSlots().at(1);
    ASSERT_EQ(shards.getCount().getText(), L"2/3");
    // The carried picture hangs at the cursor, well away from the bar.
    game().pushMouseMove(500, 300);
    pickedItems().pickItem("rope", Vector3(500.0f, 300.0f, 0.0f), std::nullopt, PickedInventoryItem::PIS_Held,
                           PickedInventoryItem::PIM_Picked);
    game().step(LocationPlay::frame, 3);
    const GameHarness::Frame carried = game().captureFrame(LocationPlay::frame);

    process(GameplayEvents::DropInventoryItem(true));
    game().step(LocationPlay::frame, 3);
    const GameHarness::Frame putBack = game().captureFrame(LocationPlay::frame);

    const Rgb gray = middleOf(carried, rope.getItem());
    EXPECT_TRUE(near(gray, {ropeGray, ropeGray, ropeGray}, 4)) << gray.r << "," << gray.g << "," << gray.b;
    const Rgb coloured = middleOf(putBack, rope.getItem());
    EXPECT_TRUE(near(coloured, ropeColour, 4)) << coloured.r << "," << coloured.g << "," << coloured.b;

    for (const GameHarness::Frame* frame : {&carried, &putBack})
    {
        EXPECT_GT(countPixels(*frame, shards), 20) << "the count is written over the shards";
        EXPECT_EQ(countPixels(*frame, rope), 0) << "the rope has no count";
    }
}
}
}
