// The developer's item selector in the running game, on a copy of the sample
// data with forty items: the I key only in development mode, the grid, the
// pages, clicks that give and take back items (a counted one until it is
// complete), "remove_all", what it answers while open, and a picture
// without a frame.
#include "game/src/fsm/location/item_selector.h"
#include "game/src/fsm/location/item_selector_closed.h"
#include "game/src/fsm/location/item_selector_open.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/serialize/wide_text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ItemSelectorTests
{
using FsmStates::ItemSelector;
using FsmStates::ItemSelectorClosed;
using FsmStates::ItemSelectorOpen;
using LocationPlay::active;

// The sample data with items added to the catalogue: "extra_00" and on,
// sorted before the sample's own six.
class DataWithItems
{
public:
    // Copies the sample's resources into a temporary folder and edits the catalogue there, so the
    // sample itself stays unchanged. The object has to outlive any game started on its path.
    explicit DataWithItems(int extraItems, const std::string& moreItems = "")
    {
        namespace fs = std::filesystem;
        const fs::path resources = folder_.path() / "resources";
        // Copied: the game's file system does not follow links.
        fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", resources, fs::copy_options::recursive);
        const fs::path catalogue = resources / "inventory" / "inventory.xml";
        std::string text;
        {
            // The inner block closes the input file before the same file is opened for writing
            // below.
            std::ifstream in(catalogue);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::string items;
        for (int i = 0; i < extraItems; ++i)
        {
            char name[24];
            // The zero in front keeps the order of names equal to the order of numbers, up to 99:
            // without it, "extra_10" would sort before "extra_2".
            std::snprintf(name, sizeof name, "extra_%02d", i);
            // The added items borrow the rope's pictures and text, so no new files are needed and
            // their caption reads "Rope".
            items += std::string("<item name=\"") + name +
                     "\"><inventory_image src=\"rope.png\"/><usage_image src=\"rope_use.png\"/>"
                     "<tooltip_text id=\"items/rope\"/></item>\n";
        }
        // Goes in just before the last closing tag, which has to be there: insert throws when
        // rfind finds nothing.
        text.insert(text.rfind("</inventory>"), items + moreItems);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a game reads it.
        std::ofstream(catalogue, std::ios::trunc) << text;
    }
    const std::filesystem::path& path() const { return folder_.path(); }
    void write(const std::string& path, const std::string& text) const
    {
        // The path is relative to the resources folder. An existing file is replaced as a whole.
        std::ofstream(folder_.path() / "resources" / path, std::ios::trunc) << text;
    }

private:
    TemporaryFolder folder_;
};

// Toggles the selector: opens it when closed, closes it when open. The keys are only queued here;
// the step makes the game handle them.
void pressI(GameHarness& game)
{
    game.pushKey(true, SDL_SCANCODE_I);
    game.pushKey(false, SDL_SCANCODE_I);
    game.step(Harness::frame);
}

std::string caption(const Gui::Label& label)
{
    return WideText::toUtf8(label.getText());
}

class ItemSelectorTest : public ::testing::Test
{
protected:
    // The data is copied and the game started once for the whole suite. The page, the inventory
    // and the open state therefore carry over from test to test, and SetUp brings them back.
    static void SetUpTestSuite()
    {
        // 34 added items and the sample's six make 40. With 36 cells to a page, that is one full
        // page and four cells on the second.
        data_ = std::make_unique<DataWithItems>(34);
        game_ = std::make_unique<GameHarness>(GameHarness::Options{.dataFolder = data_->path(), .words = {"/dev"}});
        LocationPlay::enterNewGame(*game_);
    }
    static void TearDownTestSuite()
    {
        // The game goes first, while the folder it reads from still exists.
        game_.reset();
        data_.reset();
    }

    void SetUp() override
    {
        // Pressed only when closed, since the key would otherwise close a selector the previous
        // test left open.
        if (!active<ItemSelectorOpen>(game()))
            pressI(game());
        ASSERT_NE(active<ItemSelectorOpen>(game()), nullptr);
        // The first page, and the player holding nothing but the key.
        if (selector().getStartIndex() != 0)
            selector().onPrevClicked();
        // Emptied before the key is added, so the result doesn't depend on what the last test
        // left. The refresh then redraws the cells to match.
        inventory().removeAllItems();
        inventory().addItem("key");
        selector().refresh();
        game().step(Harness::frame);
        // Cleared last, so the errors TearDown looks for are those of the test itself.
        game().log().clear();
    }
    void TearDown() override { EXPECT_EQ(LocationPlay::errors(game()), ""); }

    static GameHarness& game() { return *game_; }
    // Looked up on each call and not checked, so it may be used only while an ItemSelector state
    // is active.
    static ItemSelector& selector() { return *active<ItemSelector>(game()); }
    static Gamecore::Inventory& inventory() { return LocationPlay::gameState(game()).getModel().getInventory(); }

    // Clicks the cell's button as the player does; the inventory changes
    // and the cells are redrawn by the events the click posted.
    static void clickCell(std::size_t cell) { Harness::click(game(), selector().getButton(cell)); }

    static std::unique_ptr<DataWithItems> data_;
    static std::unique_ptr<GameHarness> game_;
};
std::unique_ptr<DataWithItems> ItemSelectorTest::data_;
std::unique_ptr<GameHarness> ItemSelectorTest::game_;

TEST_F(ItemSelectorTest, CellsLieNineToARowInFourRowsWithTheirPictureButtonAndCaption)
{
    struct Cell
    {
        std::size_t index;
        int x;
        int y;
    };
    // The column is the index modulo 9 and the row the index divided by 9; columns are 105 pixels
    // apart and rows 135, both starting at 5. Cell 20 is row 2, column 2: x is 5 + 210 = 215 and y
    // is 5 + 270 = 275.
    for (const Cell& cell : {Cell{0, 5, 5}, Cell{1, 110, 5}, Cell{8, 845, 5}, Cell{9, 5, 140}, Cell{20, 215, 275},
                             Cell{27, 5, 410}, Cell{35, 845, 410}})
    {
        SCOPED_TRACE(cell.index);
        // The three widgets are placed separately, each with its own offset from the cell's
        // corner. A 64 by 64 picture is drawn at half its size.
        const Gui::Image& image = selector().getImage(cell.index);
        const Gui::Button& button = selector().getButton(cell.index);
        const Gui::Label& label = selector().getLabel(cell.index);
        EXPECT_EQ(std::pair(image.getX(), image.getY()), std::pair(cell.x + 50, cell.y + 40));
        EXPECT_EQ(std::pair(button.getX(), button.getY()), std::pair(cell.x + 5, cell.y + 80));
        EXPECT_EQ(std::pair(button.getWidth(), button.getHeight()), std::pair(90, 50));
        EXPECT_EQ(std::pair(label.getX(), label.getY()), std::pair(cell.x + 7, cell.y + 95));
        // The sample's pictures are 64 by 64.
        EXPECT_EQ(std::pair(image.getCore().getWidth(), image.getCore().getHeight()), std::pair(32, 32));
    }
    EXPECT_EQ(caption(selector().getLabel(0)), "Rope") << "extra_00 borrows the rope's title";
    // The id carries the cell's number, not the item's, so it stays the same when the page turns.
    EXPECT_EQ(selector().getButton(12).getId(), CrcString("button_item_12"));
}

TEST_F(ItemSelectorTest, FortyItemsMakeTwoPagesAndThePageIsKeptWhileClosed)
{
    ASSERT_EQ(selector().getItems().size(), 40u);
    Gui::Widget& next = *selector().getGui().getRootWidget().findWidget(CrcString("next"), false);
    Gui::Widget& prev = *selector().getGui().getRootWidget().findWidget(CrcString("prev"), false);
    EXPECT_TRUE(next.isVisible());
    EXPECT_FALSE(prev.isVisible());
    // The 34 extras fill cells 0 to 33, which leaves 34 and 35 for the first two of the sample's
    // items. The order follows item names, not titles: "Iron hook" comes before "Cabinet key" on
    // the next page.
    EXPECT_EQ(caption(selector().getLabel(35)), "Iron hook");

    Harness::click(game(), next);
    // One page is 36 cells, so the second starts at item 36 and holds items 36 to 39.
    EXPECT_EQ(selector().getStartIndex(), 36u);
    EXPECT_FALSE(next.isVisible());
    EXPECT_TRUE(prev.isVisible());
    const char* const titles[] = {"Cabinet key", "Lens shard", "Rope", "Velto's note"};
    for (std::size_t cell = 0; cell < ItemSelector::cellCount; ++cell)
    {
        SCOPED_TRACE(cell);
        // Cells past the end of the list are hidden, not removed, and they lose their texture too,
        // so the first page's pictures don't linger there.
        EXPECT_EQ(selector().getButton(cell).isVisible(), cell < 4);
        EXPECT_EQ(selector().getLabel(cell).isVisible(), cell < 4);
        EXPECT_EQ(selector().getImage(cell).isVisible(), cell < 4);
        if (cell < 4)
            EXPECT_EQ(caption(selector().getLabel(cell)), titles[cell]);
        else
            EXPECT_EQ(selector().getImage(cell).getCore().getTexture(), nullptr) << "the picture is taken off";
    }
    // Called directly, because the hidden button can't be clicked. The index has to stay at 36;
    // another page would begin at 72, past the 40 items.
    selector().onNextClicked();
    EXPECT_EQ(selector().getStartIndex(), 36u) << "no page past the last";

    pressI(game());
    EXPECT_EQ(active<ItemSelectorOpen>(game()), nullptr);
    pressI(game());
    ASSERT_NE(active<ItemSelectorOpen>(game()), nullptr);
    EXPECT_EQ(selector().getStartIndex(), 36u);
    // This button was found before the selector was closed, so the click also relies on the
    // widgets outliving the closing.
    Harness::click(game(), prev);
    EXPECT_EQ(selector().getStartIndex(), 0u);
    EXPECT_TRUE(selector().getButton(35).isVisible());
}

TEST_F(ItemSelectorTest, AClickGivesAnItemUntilItIsCompleteThenTakesItBack)
{
    // Turns the page without a click, to bring up the counted lens_shard and two items that one
    // click completes.
    selector().onNextClicked();
    // Page two: key 0, lens_shard 1 (three make it complete), rope 2.
    struct Step
    {
        std::size_t cell;
        // After the click: held, complete and the button's opacity.
        const char* item;
        bool held;
        bool complete;
        // 0.5 marks a complete item, which the next click takes away; 1.0 means the next click
        // gives one.
        float alpha;
    };
    // The order matters, as each click builds on the one before. The key is held at first, so its
    // first click takes it and the second gives it back. The shard needs three clicks to become
    // complete, and the fourth removes the whole stack.
    const std::vector<Step> steps = {
        {0, "key", false, false, 1.0f},        {0, "key", true, true, 0.5f},
        {2, "rope", true, true, 0.5f},         {1, "lens_shard", true, false, 1.0f},
        {1, "lens_shard", true, false, 1.0f},  {1, "lens_shard", true, true, 0.5f},
        {1, "lens_shard", false, false, 1.0f},
    };
    EXPECT_FLOAT_EQ(selector().getButton(0).getAlpha(), 0.5f) << "the key is held from the start";
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        const Step& step = steps[i];
        SCOPED_TRACE("click " + std::to_string(i) + " on " + step.item);
        clickCell(step.cell);
        // Held and complete are checked apart because a counted item can be one without the other:
        // after its first click the shard is held but not complete.
        EXPECT_EQ(inventory().hasItem(step.item), step.held);
        EXPECT_EQ(inventory().isItemAssembled(step.item), step.complete);
        EXPECT_FLOAT_EQ(selector().getButton(step.cell).getAlpha(), step.alpha) << "redrawn after the change";
    }
}

TEST_F(ItemSelectorTest, RemoveAllTakesEveryHeldItem)
{
    // Together with the key from SetUp, four items are held, among them an incomplete one, so the
    // button must not stop at the complete ones.
    inventory().addItem("rope");
    inventory().addItem("lens_shard");
    inventory().addItem("extra_03");
    Harness::click(game(), *selector().getGui().getRootWidget().findWidget(CrcString("remove_all"), false));
    EXPECT_EQ(inventory().getSlotCount(), 0u);
    EXPECT_FLOAT_EQ(selector().getButton(3).getAlpha(), 1.0f) << "extra_03 redrawn as not held";
    // Removing an item empties its slot but keeps the record that the player once had it.
    EXPECT_TRUE(inventory().wasItemEverAdded("rope"));
}

TEST_F(ItemSelectorTest, WhileOpenItAnswersTheCursorAndTakesEveryKeyButI)
{
    // The events go to the whole location, not to the selector, so the answers show that it gets
    // them ahead of the yard below.
    FsmStates::Location& location = LocationPlay::location(game());
    std::optional<CrcString> cursor;
    // The point lies under the grid, whose lowest buttons end at 410 + 80 + 50 = 540: the selector
    // answers there too, not just over its cells.
    EXPECT_EQ(location.dispatch(FsmEvents::UpdateCursor(500, 600, &cursor)).kind, Fini::Result::Kind::Handled);
    EXPECT_EQ(cursor, CrcString("idle"));
    // The tooltip comes back empty with the selector named as owner, which replaces the leftover
    // text.
    std::optional<CrcString> tooltip;
    std::string text = "left over";
    EXPECT_EQ(location.dispatch(FsmEvents::UpdateCursorTooltip(500, 600, &tooltip, &text)).kind,
              Fini::Result::Kind::Handled);
    EXPECT_EQ(tooltip, std::nullopt);
    EXPECT_EQ(text, ItemSelectorOpen::ownerName);
    // F8 would reload the location in development mode; a click on an empty
    // place would reach the yard's objects.
    EXPECT_EQ(location.dispatch(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, 119)).kind,
              Fini::Result::Kind::Handled);
    EXPECT_EQ(location.dispatch(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, 1000, 600)).kind,
              Fini::Result::Kind::Handled);
    game().step(Harness::frame);
    // Neither the key nor the click may have closed the selector or left the location, even after
    // the step that would carry out posted events.
    EXPECT_NE(active<ItemSelectorOpen>(game()), nullptr);
}

TEST(ItemSelectorWithoutDevelopmentMode, TheIKeyDoesNothing)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    // The game is started without "/dev", the one difference from the suite above that matters
    // here. The closed state is checked as well, so the test can't pass merely because no selector
    // exists.
    pressI(game);
    EXPECT_EQ(active<ItemSelectorOpen>(game), nullptr);
    EXPECT_NE(active<ItemSelectorClosed>(game), nullptr);
}

// Each list names the next; past the texture's reference limit the first
// frame leads nowhere.
TEST(ItemSelectorWithAFramelessPicture, TheCheckIsLoggedAndOnlyThePictureIsHidden)
{
    // No numbered extras here, only this item. Its name sorts before the sample's own, which puts
    // it in cell 0.
    const DataWithItems data(0, "<item name=\"aaa_chain\"><inventory_image src=\"chain00.ifl\"/>"
                                "<usage_image src=\"rope_use.png\"/><tooltip_text id=\"items/rope\"/></item>\n");
    // The lists run from chain00 to chain19. Each names the one after it, and only chain19 names a
    // real picture, rope.png, so the chain has an end but one too deep to be followed.
    constexpr int links = 20;
    for (int i = 0; i < links; ++i)
    {
        char name[32];
        char next[32];
        std::snprintf(name, sizeof name, "inventory/chain%02d.ifl", i);
        std::snprintf(next, sizeof next, "chain%02d.ifl", i + 1);
        data.write(name, i + 1 < links ? next : "rope.png");
    }
    GameHarness game(GameHarness::Options{.dataFolder = data.path(), .words = {"/dev"}});
    LocationPlay::enterNewGame(game);
    // Cleared after entering the game, so the error found at the end comes from opening the
    // selector.
    game.log().clear();
    pressI(game);
    ASSERT_NE(active<ItemSelectorOpen>(game), nullptr);
    const ItemSelector& selector = *active<ItemSelector>(game);
    ASSERT_EQ(selector.getItems().front(), "aaa_chain");
    // The damage stays within one widget: the same cell keeps its button and caption, and the cell
    // after it is drawn as usual.
    EXPECT_FALSE(selector.getImage(0).isVisible());
    EXPECT_TRUE(selector.getButton(0).isVisible());
    EXPECT_EQ(caption(selector.getLabel(0)), "Rope");
    EXPECT_TRUE(selector.getImage(1).isVisible()) << "the next cell has its picture";
    // An error is expected here, so this test stands outside the fixture, whose TearDown demands
    // an empty log.
    const std::string errors = LocationPlay::errors(game);
    EXPECT_NE(errors.find("debug check (frame) failed"), std::string::npos) << errors;
}
}
