// The developer's location selector in the running game: F5 only in
// development mode, the list with the player's location marked, a page queued
// for the next opening, what it answers and draws, and a click that takes
// the player to another location with a cross-fade.
#include "game/src/fsm/fsm_location_selector_closed.h"
#include "game/src/fsm/fsm_location_selector_open.h"
#include "game/src/fsm/location/fade_visible.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "game/src/gamecore/location_base.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/serialize/wide_text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace
{
using FsmStates::LocationSelectorClosed;
using FsmStates::LocationSelectorOpen;
using LocationPlay::active;

// Searches only the direct children of the root, by the checksum of the id, so a widget nested
// deeper is not found. Returns null when the layout has no such id; a test that dereferences the
// result at once relies on its layout having it.
const Gui::Widget* widget(const LocationSelectorOpen& selector, const std::string& id)
{
    for (const Gui::Widget* child : selector.getGui().getRootWidget().getChildren())
        if (child->getId() == CrcString(id.c_str()))
            return child;
    return nullptr;
}

std::string place(const char* prefix, int i)
{
    // Room for two digits and the terminator, so i must stay within 0 to 99: 5 with "button" gives
    // "button05", while 100 would be cut to "10".
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", i);
    return prefix + std::string(digits);
}

std::string labelText(const LocationSelectorOpen& selector, int i)
{
    // The cast gives null both for a missing widget and for one that is not a label. "(no label)"
    // keeps these cases apart from a label whose text is empty.
    const auto* label = dynamic_cast<const Gui::Label*>(widget(selector, place("label", i)));
    return label ? WideText::toUtf8(label->getText()) : "(no label)";
}

// Press and release are both queued before the single step, so the key is up again afterwards and
// the next call counts as a new press. The tests look at the selector right after this, so opening
// or closing has to be complete within that one frame.
void pressF5(GameHarness& game)
{
    game.pushKey(true, SDL_SCANCODE_F5);
    game.pushKey(false, SDL_SCANCODE_F5);
    game.step(Harness::frame);
}

// The tests share one game, started in development mode before the first of them. Each test
// therefore has to leave the selector closed, or the check in SetUp stops the next one before its
// body runs. Clearing the log there limits the error check in TearDown to what the current test
// caused.
class LocationSelectorTest : public LocationPlay::GameSuite
{
protected:
    static void SetUpTestSuite() { startGame(GameHarness::Options{.words = {"/dev"}}); }

    void SetUp() override
    {
        ASSERT_NE(active<LocationSelectorClosed>(game()), nullptr);
        game().log().clear();
    }
    void TearDown() override { EXPECT_EQ(LocationPlay::errors(game()), ""); }

    static LocationSelectorOpen* selector() { return active<LocationSelectorOpen>(game()); }
    // Dereferenced without a check, so it may be called only while the gameplay state is active.
    static FsmStates::Gameplay& gameplay() { return *active<FsmStates::Gameplay>(game()); }
};

TEST_F(LocationSelectorTest, F5ListsEveryLocationInOrderWithThePlayersMarkedAndF5ClosesIt)
{
    pressF5(game());
    ASSERT_NE(selector(), nullptr);
    EXPECT_TRUE(gameplay().isLocationSelectorOpen());

    // The mark takes no part in the sorting: "(" comes before "1" in ASCII, yet the marked yard
    // stays last, where "yard.loc" belongs.
    const char* const shown[] = {"13_main_room_3.loc", "attic.loc",    "ether_world/drift.loc", "ether_world/hall.loc",
                                 "lower/cellar.loc",   "workshop.loc", "(*) yard.loc"};
    const int count = int(std::size(shown));
    // Goes through all forty places of a page, not just the seven in use: places 0 to 6 must be
    // visible with their entry's text, and 7 to 39 must exist but be hidden.
    for (int i = 0; i < 40; ++i)
    {
        SCOPED_TRACE(place("place ", i));
        const Gui::Widget* button = widget(*selector(), place("button", i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isVisible(), i < count);
        EXPECT_EQ(labelText(*selector(), i), i < count ? shown[i] : "") << "places past the end keep the layout's text";
    }
    // Seven entries starting at 0 leave nothing to page to in either direction.
    EXPECT_FALSE(widget(*selector(), "prev")->isVisible());
    EXPECT_FALSE(widget(*selector(), "next")->isVisible());

    pressF5(game());
    EXPECT_EQ(selector(), nullptr);
    EXPECT_NE(active<LocationSelectorClosed>(game()), nullptr);
    EXPECT_FALSE(gameplay().isLocationSelectorOpen());
}

TEST_F(LocationSelectorTest, AQueuedPageIsShownAnewWhileEveryOpeningStartsAtTheFirstEntry)
{
    pressF5(game());
    ASSERT_NE(selector(), nullptr);
    // The parameters must be queued before the reset is handled, since the reset leaves the
    // selector and enters it again, and that entry picks them up. Start 5 is not a multiple of the
    // page size: of the seven entries only 5 and 6 remain, so they fill places 0 and 1 and place 2
    // is hidden.
    game().root().getFsm().setParameters(LocationSelectorOpen::Parameters{5});
    Harness::post(game(), LocationSelectorOpen::Reset());
    game().step(Harness::frame);
    ASSERT_NE(selector(), nullptr);
    EXPECT_EQ(selector()->getStartLocation(), 5u);
    EXPECT_EQ(labelText(*selector(), 0), "workshop.loc");
    EXPECT_EQ(labelText(*selector(), 1), "(*) yard.loc");
    EXPECT_FALSE(widget(*selector(), "button02")->isVisible());
    EXPECT_FALSE(widget(*selector(), "prev")->isVisible()) << "no whole page before the sixth entry";
    EXPECT_TRUE(gameplay().isLocationSelectorOpen()) << "still set after leaving and entering anew";

    // The first press closes the selector and the second opens it again. The queued start was used
    // up by the earlier entry, so this one begins at 0.
    pressF5(game());
    pressF5(game());
    ASSERT_NE(selector(), nullptr);
    EXPECT_EQ(selector()->getStartLocation(), 0u);
    EXPECT_EQ(labelText(*selector(), 0), "13_main_room_3.loc");
    pressF5(game());
}

TEST_F(LocationSelectorTest, WhileOpenItAnswersTheCursorAndTooltipAndTakesEveryKeyButF5)
{
    pressF5(game());
    ASSERT_NE(selector(), nullptr);
    FsmStates::Gameplay& state = gameplay();

    // Starts out empty, so finding "idle" in it proves that the selector wrote the answer. The
    // events are dispatched straight to the gameplay state because its result tells whether they
    // were handled.
    std::optional<CrcString> cursor;
    EXPECT_EQ(state.dispatch(FsmEvents::UpdateCursor(500, 400, &cursor)).kind, Fini::Result::Kind::Handled);
    EXPECT_EQ(cursor, CrcString("idle"));
    std::optional<CrcString> tooltip;
    // Filled beforehand to show that the text is overwritten with the selector's name even though
    // no tooltip is given.
    std::string text = "left over";
    EXPECT_EQ(state.dispatch(FsmEvents::UpdateCursorTooltip(500, 400, &tooltip, &text)).kind,
              Fini::Result::Kind::Handled);
    EXPECT_EQ(tooltip, std::nullopt);
    EXPECT_EQ(text, LocationSelectorOpen::ownerName);

    // F8 would reload the location in development mode.
    EXPECT_EQ(state.dispatch(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, 119)).kind,
              Fini::Result::Kind::Handled);
    // Gives a reload, had one been requested, a frame to begin; it would show as the fade-in state
    // checked below.
    game().step(Harness::frame);
    EXPECT_NE(selector(), nullptr);
    EXPECT_EQ(active<FsmStates::LocationStates::FadeVisible>(game()), nullptr) << "the location did not reload";
    pressF5(game());
}

TEST_F(LocationSelectorTest, TheListIsDrawnAloneWithoutTheLocationBehindIt)
{
    const std::uint32_t corner = 1000;
    // Captured before the selector opens, as the reference for the comparison at the end of the
    // test.
    const GameHarness::Frame before = game().captureFrame(Harness::frame);
    pressF5(game());
    ASSERT_NE(selector(), nullptr);
    const Gui::Widget& first = *widget(*selector(), "button00");
    const GameHarness::Frame shown = game().captureFrame(Harness::frame);
    // Fatal because widget coordinates are used below as pixel positions, which holds only when
    // the window is not scaled.
    ASSERT_EQ(shown.width, 1024u) << "window pixels are layout pixels";
    // Beside the label's text: the entry picture's own colour.
    EXPECT_EQ(shown.pixel(first.getX() + first.getWidth() - 4, first.getY() + 2), 0xFF203050u);
    EXPECT_NE(before.pixel(corner, 600), shown.pixel(corner, 600)) << "the location no longer shows there";
    pressF5(game());
}

// Leaves the shared game in the workshop, while the tests above expect the yard to be marked, so
// this one has to run after them.
TEST_F(LocationSelectorTest, AClickOnALocationClosesTheListAndCrossFadesToIt)
{
    pressF5(game());
    ASSERT_NE(selector(), nullptr);
    // Place 5 holds the sixth entry of the sorted list, "workshop.loc".
    const Gui::Widget* workshop = widget(*selector(), "button05");
    ASSERT_NE(workshop, nullptr);
    Harness::click(game(), *workshop);
    EXPECT_EQ(selector(), nullptr);
    EXPECT_FALSE(gameplay().isLocationSelectorOpen());

    // Both flags stay set once raised, because a cross-fade or a fade has ended by the time the
    // wait is over and could not be seen afterwards.
    bool crossfaded = false;
    bool faded = false;
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] {
        const auto* render = active<FsmStates::LocationStates::Render>(game());
        crossfaded = crossfaded || (render && render->isCrossfading());
        faded = faded || active<FsmStates::LocationStates::FadeVisible>(game());
        const FsmStates::Location* location = active<FsmStates::Location>(game());
        // Waits for the cross-fade to end as well as for the new location, since the workshop is
        // already the current location while the old picture still shows.
        return location && location->getLocation() && location->getLocation()->getName() == "workshop" && render &&
               !render->isCrossfading();
    }));
    EXPECT_TRUE(crossfaded);
    EXPECT_FALSE(faded) << "a cross-fade, not a fade through black";
}

// The sample data with the selector's layout replaced.
class DataWithSelectorLayout
{
public:
    explicit DataWithSelectorLayout(const std::string& layout)
    {
        namespace fs = std::filesystem;
        const fs::path resources = folder_ / "resources";
        // Copied: the game's file system does not follow links.
        fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", resources, fs::copy_options::recursive);
        // The stream is a temporary, so the layout is written out and the file closed at the end
        // of this statement, before a game can read it.
        std::ofstream(resources / "location_selector" / "location_selector.gui", std::ios::trunc) << layout;
    }
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
};

TEST(LocationSelectorWithAPoorLayout, PlacesLackingTheirButtonOrLabelStayAsTheLayoutHasThem)
{
    // Place 0 has no label, place 1 no button, place 2 both; no page buttons.
    const DataWithSelectorLayout data(R"(<?xml version="1.0" encoding="utf-8"?>
<gui>
  <button id="button00"><position x="0" y="0"/><size width="200" height="20"/></button>
  <label id="label01"><position x="0" y="40"/><text font="/engine/fonts/system">kept</text></label>
  <button id="button02"><position x="0" y="80"/><size width="200" height="20"/></button>
  <label id="label02"><position x="0" y="80"/><text font="/engine/fonts/system"></text></label>
</gui>)");
    // Declared after the data, so the game is destroyed first and its folder is still there while
    // it shuts down.
    GameHarness game(GameHarness::Options{.dataFolder = data.path(), .words = {"/dev"}});
    LocationPlay::enterNewGame(game);
    game.log().clear();
    pressF5(game);
    const LocationSelectorOpen* open = active<LocationSelectorOpen>(game);
    ASSERT_NE(open, nullptr);
    const auto* unpaired = dynamic_cast<const Gui::Label*>(widget(*open, "label01"));
    ASSERT_NE(unpaired, nullptr);
    // Place 1 has a label but no button, so its entry "attic.loc" must not be written into the
    // label.
    EXPECT_EQ(unpaired->getTextKey(), "kept") << "the layout's text stays";
    // Entries are not moved up to fill incomplete places: place 2 still shows the third entry,
    // although places 0 and 1 show none.
    EXPECT_EQ(labelText(*open, 2), "ether_world/drift.loc");
    EXPECT_EQ(widget(*open, "button03"), nullptr);

    Harness::click(game, *widget(*open, "button00"));
    EXPECT_NE(active<LocationSelectorOpen>(game), nullptr) << "a place without its label goes nowhere";
    EXPECT_EQ(LocationPlay::errors(game), "");
}

// Without the "/dev" word the closed state is still active, but it ignores the key.
TEST(LocationSelectorWithoutDevelopmentMode, F5DoesNothing)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    pressF5(game);
    EXPECT_EQ(active<LocationSelectorOpen>(game), nullptr);
    EXPECT_NE(active<LocationSelectorClosed>(game), nullptr);
}
}
