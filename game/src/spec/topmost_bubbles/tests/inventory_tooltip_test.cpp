/*
 * Drives the inventory tooltip inside a running game by posting slot enter and leave events,
 * stepping frames and then reading the tooltip's text, picture, colours and place. Expected values
 * come from the game's two tooltip config blocks, one for items with a picture and one for the
 * rest, and from the string base. The main fixture copies both blocks before a test and puts them
 * back afterwards, so a test may edit the live ones. It also fails a test that leaves an error in
 * the log, which is why the case that provokes one runs under a fixture of its own.
 */
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_item_description.h"
#include "game/src/gamecore/model.h"
#include "game/src/spec/hud/inventory.h"
#include "game/src/spec/topmost_bubbles/inventory_tooltip.h"
#include "game/src/spec/topmost_bubbles/tests/tooltip_play.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/serialize/wide_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace InventoryTooltipTest
{
using FsmStates::TopmostBubbleStates::InventoryTooltip;
using Harness::active;
using Harness::frame;
using Harness::post;
using TooltipPlay::textOf;
using WideText::fromUtf8;

// The tooltip state has to be active when this is called, because the lookup's pointer is
// dereferenced as it comes.
const InventoryTooltip& tooltip(const GameHarness& game)
{
    return *active<InventoryTooltip>(game);
}

// Drops z, so that a node's place can be compared with a Vector2 built from config offsets.
Vector2 placeOf(const SceneNode& node)
{
    return {node.getPosition().x, node.getPosition().y};
}

class InventoryTooltipTest : public LocationPlay::GameSuite
{
protected:
    // The log is cleared last, so nothing logged while hiding an earlier tooltip counts against
    // the coming test.
    void SetUp() override
    {
        plain_ = TooltipPlay::config(game()).inventoryTooltip_;
        clue_ = TooltipPlay::config(game()).inventoryTooltipClue_;
        hide();
        game().log().clear();
    }

    // Errors are checked before the final hide, so they are those of the test itself. The config
    // is restored after it, which undoes edits such as a longer showDelay.
    void TearDown() override
    {
        EXPECT_EQ(Harness::errors(game()), "");
        hide();
        TooltipPlay::config(game()).inventoryTooltip_ = plain_;
        TooltipPlay::config(game()).inventoryTooltipClue_ = clue_;
    }

    // The frame after the event lets a caller begin from a tooltip that has already had the leave.
    static void hide()
    {
        post(game(), GameplayEvents::MouseLeaveInventoryItem());
        game().step(frame);
    }

    // The item's slot entered at (x, y); frames until its tooltip showed.
    static int enter(const char* item, int x, int y, int most = 20)
    {
        post(game(), GameplayEvents::MouseEnterInventoryItem(item, x, y, 64, 64));
        // Counting starts at 1, so a tooltip shown by the first step gives 1. One that never shows
        // gives most + 1, 21 by default, which is over the limit of 10 the callers assert.
        for (int frames = 1; frames <= most; ++frames)
        {
            game().step(frame);
            if (tooltip(game()).isShown())
                return frames;
        }
        return most + 1;
    }

    // Copies, not references: expected places and colours stay put when a test changes the live
    // config.
    InventoryTooltipConfig plain_;
    InventoryTooltipConfig clue_;
};

// An item with a tooltip picture shows it above its name in the clue look;
// another only its name in the plain look.
TEST_F(InventoryTooltipTest, TheTooltipIsFilledInTheLookOfItsItem)
{
    const int x = 300;
    const int y = 680;
    struct Case
    {
        const char* item;
        const InventoryTooltipConfig& look;
        bool picture;
    };
    const Case cases[] = {{"grapple", clue_, true}, {"rope", plain_, false}, {"velto_note", plain_, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        hide();
        // The newest sound id is taken before the enter, so only sounds started by this item are
        // compared. The list must hold exactly one tooltip sound.
        const int sounds = TooltipPlay::newestSound(game());
        const int frames = enter(c.item, x, y);
        game().step(frame);
        EXPECT_EQ(TooltipPlay::soundsAfter(game(), sounds), std::vector<std::string>{"sound/sfx/ui/sfx_tooltip"});
        // The time stepped may fall one frame short of the delay or run two over. A delay worth 5
        // frames therefore accepts a tooltip that shows after 4 to 7 frames.
        EXPECT_GE(frames * frame, c.look.showDelay - frame);
        EXPECT_LE(frames * frame, c.look.showDelay + 2 * frame);
        const SceneText& text = tooltip(game()).getText();
        EXPECT_EQ(text.getText(), fromUtf8(textOf(("items/" + std::string(c.item)).c_str())));
        EXPECT_EQ(text.getColor(), c.look.font.color);
        // Compares addresses: the text must use the very font object the manager hands out for the
        // path.
        EXPECT_EQ(text.getFont(), FontMan::instance()->getFont(c.look.font.fontPath).get());
        EXPECT_EQ(text.getDrawBorders(), c.look.font.drawBorder);
        EXPECT_EQ(text.getBorderColor(), c.look.font.borderColor);
        // Offsets count from the slot's position given in the enter event, not from the pointer.
        EXPECT_EQ(placeOf(text), Vector2(float(x + c.look.textOffset[0]), float(y + c.look.textOffset[1])));
        const SceneObject2d& image = tooltip(game()).getImage();
        EXPECT_EQ(image.isVisible(), c.picture);
        if (c.picture)
        {
            // The grapple's 64 by 64 picture stands on its bottom centre.
            EXPECT_EQ(image.getPivot(), Vector2(32.0f, 64.0f));
            EXPECT_EQ(placeOf(image),
                      Vector2(float(x + c.look.imageCenterOffset[0]), float(y + c.look.imageCenterOffset[1])));
        }
    }
}

// The rope is entered with no leave in between, and a single frame must be enough. The delay is
// thus not counted again while a tooltip already shows.
TEST_F(InventoryTooltipTest, GoingFromSlotToSlotShowsTheNextItemAtOnce)
{
    ASSERT_LE(enter("grapple", 300, 680), 10);
    post(game(), GameplayEvents::MouseEnterInventoryItem("rope", 364, 680, 64, 64));
    game().step(frame);
    EXPECT_TRUE(tooltip(game()).isShown());
    EXPECT_EQ(tooltip(game()).getText().getText(), fromUtf8(textOf("items/rope")));
    EXPECT_FALSE(tooltip(game()).getImage().isVisible()) << "the grapple's picture over the rope";
}

// Past x = 1024 text and picture move left together until the farther right
// edge of the two lies on it; the picture's width is that of the last one shown.
TEST_F(InventoryTooltipTest, NearTheRightEdgeTextAndPictureMoveLeftTogether)
{
    struct Case
    {
        const char* item;
        int x;
        bool shifted;
    };
    // The order matters. The rope follows the grapple, so its case is still measured with the
    // width of the grapple's hidden picture.
    const Case cases[] = {{"grapple", 300, false}, {"grapple", 990, true}, {"rope", 990, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.item) + " at " + std::to_string(c.x));
        hide();
        ASSERT_LE(enter(c.item, c.x, 680), 10);
        const InventoryTooltip& shown = tooltip(game());
        // Picks the block whose offsets the tooltip used, going by whether it took a picture
        // rather than by the item's name.
        const InventoryTooltipConfig& look = shown.hasImage() ? clue_ : plain_;
        const float textX = shown.getText().getPosition().x;
        const float imageX = shown.getImage().getPosition().x;
        // Unshifted place minus actual place, so a move to the left is positive: a text due at
        // 1000 but found at 970 gives 30.
        const float textShift = float(c.x + look.textOffset[0]) - textX;
        EXPECT_EQ(float(c.x + look.imageCenterOffset[0]) - imageX, textShift) << "moved apart";
        const float right = std::max(textX + shown.getText().getWidth(), imageX + shown.getImage().getWidth());
        if (c.shifted)
        {
            EXPECT_GT(textShift, 0.0f);
            // The position went through a subtraction and the width is added back here, so the
            // comparison allows for float rounding.
            EXPECT_FLOAT_EQ(right, InventoryTooltip::screenWidth);
        }
        else
        {
            EXPECT_EQ(textShift, 0.0f);
            EXPECT_LT(right, InventoryTooltip::screenWidth);
        }
    }
}

TEST_F(InventoryTooltipTest, ClickingAnItemThatCannotBePickedShowsItsTooltipOnTheNextFrame)
{
    // A delay far longer than the three frames below keeps the countdown from showing the tooltip,
    // which leaves the click as the only cause. TearDown puts the old delay back.
    TooltipPlay::config(game()).inventoryTooltip_.showDelay = 30.0f;
    post(game(), GameplayEvents::MouseEnterInventoryItem("velto_note", 300, 680, 64, 64));
    game().step(frame, 3);
    ASSERT_FALSE(tooltip(game()).isShown());
    post(game(), GameplayEvents::NonPickableInventoryItemClick("velto_note"));
    // Two frames are allowed for the click to take effect.
    game().step(frame, 2);
    EXPECT_TRUE(tooltip(game()).isShown());
}

TEST_F(InventoryTooltipTest, LeavingClosingOrForcingAwayHidesIt)
{
    // Four separate ways to hide. Each is tried on a freshly shown tooltip, so the loop also
    // proves that none of them stops the next enter from working.
    const std::function<void()> hiders[] = {
        [] { post(game(), GameplayEvents::MouseLeaveInventoryItem()); },
        [] { post(game(), FsmEvents::Callbacks::InventoryClosing()); },
        [] { post(game(), FsmEvents::Callbacks::InventoryForceClose()); },
        [] { post(game(), TopmostBubbleEvents::ForceHideAllBubbles()); },
    };
    int n = 0;
    for (const auto& hider : hiders)
    {
        // The trace carries the index in the list above, from 0 for the leave to 3 for the forced
        // hiding of all bubbles.
        SCOPED_TRACE(n++);
        ASSERT_LE(enter("grapple", 300, 680), 10);
        hider();
        game().step(frame);
        EXPECT_FALSE(tooltip(game()).isShown());
        EXPECT_FALSE(tooltip(game()).getImage().isVisible());
        // Ten frames are as many as the enter above was allowed for showing, so a countdown still
        // running would bring the tooltip back within them.
        game().step(frame, 10);
        EXPECT_FALSE(tooltip(game()).isShown()) << "its countdown went on";
    }
}

// The bar itself tells of the pointer over a slot and off it.
TEST_F(InventoryTooltipTest, ThePointerOverTheBarsSlotShowsItsItemsName)
{
    // As the intro's end does.
    FsmStates::GameScriptContext::scriptContextInstance->enableInventory();
    Gamecore::Inventory& inventory = Harness::gameState(game()).getModel().getInventory();
    if (!inventory.hasItem("grapple"))
        post(game(), GameplayEvents::AddInventoryItem("grapple"));
    // Looks the slot up afresh on each call and gives null until the bar is active and shows the
    // grapple. The inventory counts slots from its start, the bar from the first visible one: slot
    // 7 with first visible slot 5 is the bar's slot 2.
    const auto slotOf = [&]() -> const Gui::Widget* {
        const auto* bar = active<FsmStates::HudStates::Inventory>(game());
        if (!bar)
            return nullptr;
        for (std::size_t slot = 0; slot < inventory.getSlotCount(); ++slot)
            if (inventory.getActiveItemName(slot) == "grapple")
                if (const auto shown = bar->getSlots().find(int(slot) - inventory.getFirstVisibleSlot());
                    shown != bar->getSlots().end() && shown->second.getItem().isVisible())
                    return &shown->second.getItem();
        return nullptr;
    };
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return slotOf() != nullptr; })) << "the grapple in the bar";
    // The slot's middle is read only after these frames, so a bar still moving during them does
    // not spoil the point.
    game().step(frame, 20);
    const Harness::LayoutPoint middle = Harness::middleOf(*slotOf());
    TooltipPlay::moveTo(game(), middle);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return tooltip(game()).isShown(); }, 20));
    EXPECT_EQ(tooltip(game()).getText().getText(), fromUtf8(textOf("items/grapple")));
    // The expected place starts from the slot's own corner although the pointer is at its middle,
    // so the bar must report the slot's position and not the pointer's.
    const Harness::LayoutPoint corner = Harness::layoutPosition(*slotOf());
    EXPECT_EQ(placeOf(tooltip(game()).getImage()),
              Vector2(float(corner.x + clue_.imageCenterOffset[0]), float(corner.y + clue_.imageCenterOffset[1])));
    // Same x but higher up, which takes the pointer off the slot.
    TooltipPlay::moveTo(game(), {middle.x, 300});
    game().step(frame, 2);
    EXPECT_FALSE(tooltip(game()).isShown());
}

// A picture without a frame to measure is logged and left out; the name shows
// in the plain look.
class InventoryPictureWithoutFrameTest : public LocationPlay::GameSuite
{
};

TEST_F(InventoryPictureWithoutFrameTest, TheTooltipShowsWithoutThePicture)
{
    const std::string picture =
        Harness::gameState(game()).getModel().getInventory().getItemDescriptionOrDefault("grapple").getTooltipImage();
    // Without a picture in the item's description there would be nothing to break, and the test
    // would prove nothing.
    ASSERT_FALSE(picture.empty());
    const TexturePtr texture = TextureMan::instance()->loadResource(picture);
    // Swaps the loaded texture's core for a bare one that knows only its name. This has to happen
    // before the enter, when the tooltip takes up the picture.
    texture->setCore(std::make_unique<TextureCore>(CrcString(picture)));
    // Cleared after the swap, so the log checks at the end see only what showing the tooltip
    // wrote.
    game().log().clear();

    post(game(), GameplayEvents::MouseEnterInventoryItem("grapple", 300, 680, 64, 64));
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return tooltip(game()).isShown(); }, 20));
    EXPECT_EQ(tooltip(game()).getText().getText(), fromUtf8(textOf("items/grapple")));
    EXPECT_FALSE(tooltip(game()).hasImage());
    EXPECT_FALSE(tooltip(game()).getImage().isVisible());
    const InventoryTooltipConfig& plain = TooltipPlay::config(game()).inventoryTooltip_;
    EXPECT_EQ(placeOf(tooltip(game()).getText()),
              Vector2(float(300 + plain.textOffset[0]), float(680 + plain.textOffset[1])));
    EXPECT_TRUE(game().log().contains("debug check (frame) failed")) << Harness::errors(game());
    // This must come out empty although the line above has just found the frame check in the log,
    // so any other error still fails the test.
    EXPECT_EQ(Harness::errors(game(), "(frame)"), "");
}
}
