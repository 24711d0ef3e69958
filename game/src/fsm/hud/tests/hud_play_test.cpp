// The HUD's puzzle panel and exit zone played as the player plays them: the
// attic's safe skipped through the panel and its confirmation, and the
// workshop desk left by a click in the exit zone.
#include "game/src/fsm/hud/exit_section_closed.h"
#include "game/src/fsm/hud/exit_section_open.h"
#include "game/src/fsm/fsm_journal_open_base.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/root_base.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/fsm/tests/gameplay_probes.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/localization/string_base.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/hud/puzzle.h"
#include "game/src/spec/hud/puzzle_open.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/progress_indicator.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene_object2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
using LocationPlay::active;
using LocationPlay::frame;

// One game runs through the whole test, and the order carries meaning: the indicator is sampled
// while it fills, help is pressed before the skip button is awake, and the skip is clicked last.
// Moving the help click after the fill would no longer show that help works at any progress.
TEST(HudPlayTest, TheAtticSafesPanelFillsAndItsConfirmedSkipSolvesTheSafe)
{
    GameHarness game;
    MinigameTest::enterAtticSafe(game);
    // A fatal assertion inside a helper returns from that helper alone, so the test has to ask for
    // the failure and stop here before it dereferences states that may not be active.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NE(active<FsmStates::HudStates::PuzzleOpen>(game), nullptr) << "the panel opens with the safe";
    const FsmStates::HudStates::Puzzle& panel = *active<FsmStates::HudStates::Puzzle>(game);
    ASSERT_NE(panel.getSkipButton(), nullptr);
    ASSERT_NE(panel.getSkipProgress(), nullptr);
    // The model is fetched before the skip because its solved flag is read on both sides of the
    // answer: false while the question is open, true after the yes.
    Gamecore::PuzzleModel& safe = *active<FsmStates::LocationStates::Puzzles::SimpleSafe::Puzzle>(game)->getModel();

    // Ten frames have to leave the indicator strictly between 0 and 1000. An indicator that has
    // not started fails the first bound, one that jumps straight to full fails the second.
    game.step(frame, 10);
    const std::uint32_t early = panel.getSkipProgress()->getState();
    EXPECT_GT(early, 0u) << "filling";
    EXPECT_LT(early, 1000u);
    EXPECT_FALSE(panel.getSkipButton()->isEnabled());

    ASSERT_NE(panel.getHelpButton(), nullptr);
    // The record is emptied first, since the comparison below is with the exact list: a
    // HelpMinigame left from earlier, or a second one from the same click, would fail it.
    GameplayTest::Recorder::seen().clear();
    Harness::click(game, *panel.getHelpButton());
    EXPECT_EQ(GameplayTest::Recorder::seenAmong({"HelpMinigame"}), std::vector<std::string>{"HelpMinigame"})
        << "help at any progress";
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return active<FsmStates::IngameDialogOpen>(game) != nullptr; }))
        << "help shows the safe's rules";
    const FsmStates::IngameDialogOpen* rules = active<FsmStates::IngameDialogOpen>(game);
    EXPECT_EQ(rules->getMessage().getTextId(), "rules/safe");
    DialogSteps::clickButton(game, rules->getDialog(), "button_ok");
    // The rules have to be closed before the skip is tried. Further down the test takes whichever
    // in-game dialog is active as the skip's question, and a leftover rules dialog would be
    // mistaken for it.
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return active<FsmStates::IngameDialogOpen>(game) == nullptr; }));

    ASSERT_TRUE(LocationPlay::stepUntil(
        game, [&] { return panel.getSkipButton()->isEnabled(); }, 300))
        << "the skip button wakes once the indicator is full";
    // The indicator counts in thousandths, so a progress of 1.0 reads as 1000. No frame passes
    // between the button waking and this check.
    EXPECT_EQ(panel.getSkipProgress()->getState(), 1000u);

    Harness::click(game, *panel.getSkipButton());
    // No wait stands between the click and this lookup, so the question has to be open by the time
    // the click helper returns.
    const FsmStates::IngameDialogOpen* dialog = active<FsmStates::IngameDialogOpen>(game);
    ASSERT_NE(dialog, nullptr) << "the skip asks first";
    // The expected text is the dialog's own name, a colon and the confirmation taken from the
    // string table. Rewording the string therefore does not break the test, while showing a
    // different string does.
    EXPECT_EQ(DialogSteps::describe(dialog->getDialog()),
              dialog->getDialog().getName() + ": " +
                  StringBase::instance()->getString(CrcString("ui/confirmations/skip_puzzle")));
    EXPECT_FALSE(safe.isSolved());

    DialogSteps::clickButton(game, dialog->getDialog(), "button_yes");
    ASSERT_TRUE(LocationPlay::stepUntil(
        game, [&] { return safe.isSolved(); }, 10));
    // Closing the panel is waited for separately, because the safe counts as solved first and the
    // panel may follow some frames later.
    EXPECT_TRUE(LocationPlay::stepUntil(
        game, [&] { return active<FsmStates::HudStates::PuzzleOpen>(game) == nullptr; }, 10))
        << "a solved safe hides the panel";
    EXPECT_EQ(LocationPlay::errors(game), "");
}

// Each full-screen close-up shows its way out: the HUD's exit sign over the
// exit zone while the zone takes clicks, and the exit cursor whole on the
// screen wherever the zone shows it.
TEST(HudPlayTest, EveryFullScreenCloseUpDrawsItsExitWithTheExitCursorWhole)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The sign is looked up once and the pointer is used through both close-ups and the exit after
    // them, which relies on the HUD and its widgets outliving the changes of location.
    const Gui::Widget* sign =
        active<FsmStates::Hud>(game)->getGui().getRootWidget().findWidget(CrcString("exit_sign"), false);
    ASSERT_NE(sign, nullptr) << "the HUD has an exit sign";
    EXPECT_FALSE(sign->isVisible()) << "not over the yard's main view";
    const FsmConfigValues::Rect& zone = game.root().getConfig().hud_.fullscreenExitRect;
    const RenderWnd& window = game.window();
    // The logical size is used because the mouse positions and the cursor's size are compared with
    // it in layout units, whatever the window's size in real pixels.
    const int width = int(window.getLogicalWidth());
    const int height = int(window.getLogicalHeight());
    for (const auto& [place, closeUp] : {std::pair("workshop", "desk"), std::pair("cellar", "fusebox")})
    {
        // Lambdas cannot capture a structured binding.
        const std::string location = place;
        const std::string section = closeUp;
        SCOPED_TRACE(section);
        Harness::post(game, LocationEvents::GotoLocation(location, true, false));
        // The Empty state alone would not do: it can still be the one of the location being left.
        // The name shows that the new location has been entered.
        ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
            return active<FsmStates::LocationStates::Empty>(game) &&
                   LocationPlay::location(game).getLocation()->getName() == location;
        }));
        Harness::post(game, LocationEvents::GotoSection(section, false, false));
        // All four conditions have to hold together before anything is measured. During a fade or
        // a crossfade the captured pixel would be a mixture of pictures, and without the open exit
        // zone the sign has no reason to show.
        ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
            return active<FsmStates::LocationStates::Explore>(game) &&
                   active<FsmStates::LocationStates::FadeHidden>(game) &&
                   !active<FsmStates::LocationStates::Render>(game)->isCrossfading() &&
                   active<FsmStates::HudStates::ExitSectionOpen>(game);
        })) << "the close-up shows with its exit zone";

        ASSERT_TRUE(sign->isVisible());
        const Harness::LayoutPoint corner = Harness::layoutPosition(*sign);
        EXPECT_LE(corner.x, zone.left);
        EXPECT_LE(corner.y, zone.top);
        // The zone's right and bottom edges belong to it, hence the added 1. For a zone from 10 to
        // 19 a sign placed at 10 needs a width of at least 10, as 10 + 10 reaches 19 + 1.
        EXPECT_GE(corner.x + sign->getWidth(), zone.right + 1);
        EXPECT_GE(corner.y + sign->getHeight(), zone.bottom + 1);
        const int middleX = (zone.left + zone.right) / 2;
        const int middleY = (zone.top + zone.bottom) / 2;
        // The sign's arrow (light on its dark plate) runs down the middle of the zone.
        const GameHarness::Frame drawn = game.captureFrame(frame);
        // The mask drops the top byte and leaves the three colour channels, which have to match
        // exactly. A sign that is half transparent or covered by the close-up gives another
        // colour.
        EXPECT_EQ(drawn.pixel(middleX, middleY) & 0xffffffu, 0xefe6d2u) << "the sign is drawn over the close-up";

        // The cursor's picture hangs from its hotspot: at each corner of the zone it stays on the screen.
        for (const auto& [x, y] : {std::pair(zone.left, zone.top), std::pair(zone.right, zone.top),
                                   std::pair(zone.left, zone.bottom), std::pair(zone.right, zone.bottom)})
        {
            game.pushMouseMove(x, y);
            // The cursor is read after the frames have run, so that the move has been handled and
            // the cursor chosen for the new position.
            game.step(frame, 2);
            ASSERT_TRUE(game.root().getCurrentCursor().has_value());
            ASSERT_EQ(game.root().getCurrentCursor()->text, "exit") << x << "," << y;
            const SceneObject2d& cursor = *game.root().getCursorObject();
            // The picture's top left corner is the mouse position less the hotspot. With the mouse
            // at x 1000, a hotspot at 8 and a width of 24, the picture covers 992 to 1016 and fits
            // a window 1024 wide.
            const Vector2 hotspot = game.root().getCursors().at(CrcString("exit")).hotspot;
            EXPECT_GE(float(x) - hotspot.x, 0.0f) << x << "," << y;
            EXPECT_GE(float(y) - hotspot.y, 0.0f) << x << "," << y;
            EXPECT_LE(float(x) - hotspot.x + cursor.getWidth(), float(width)) << x << "," << y;
            EXPECT_LE(float(y) - hotspot.y + cursor.getHeight(), float(height)) << x << "," << y;
        }
    }
    // The loop ends inside the last close-up, so this leaves the cellar's fusebox and the sign has
    // to disappear along with the zone.
    Harness::post(game, LocationEvents::ExitCurrentSection());
    ASSERT_TRUE(LocationPlay::stepUntil(
        game, [&] { return active<FsmStates::HudStates::ExitSectionClosed>(game) != nullptr; }));
    EXPECT_FALSE(sign->isVisible()) << "the sign goes with the zone";
    EXPECT_EQ(LocationPlay::errors(game), "");
}

// Here the exit is made with raw mouse input instead of a posted event, so the whole way from the
// window's mouse button through the HUD to the location is exercised.
TEST(HudPlayTest, AClickInTheDesksExitZoneReturnsToTheWorkshop)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    Harness::post(game, LocationEvents::GotoLocation("workshop", true, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
        return active<FsmStates::LocationStates::Empty>(game) &&
               LocationPlay::location(game).getLocation()->getName() == "workshop";
    }));
    EXPECT_NE(active<FsmStates::HudStates::ExitSectionClosed>(game), nullptr) << "no exit from the main view";
    // The yard's resources went with it; the HUD's and the journal's pictures
    // were built there and stay.
    const Gui::Widget* pause =
        active<FsmStates::Hud>(game)->getGui().getRootWidget().findWidget(CrcString("pause_button"), false);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getWidth(), 48) << "the pause button's picture";
    // The journal has a list of GUI managers and the close button is searched in the first, so
    // that list must not be empty at this point.
    const Gui::Widget* close = active<FsmStates::Journal>(game)->getGuiManagers().front().getRootWidget().findWidget(
        CrcString(FsmStates::JournalOpenBase::closeButton), false);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getWidth(), 32) << "the journal's close button's picture";

    Harness::post(game, LocationEvents::GotoSection("desk", false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
        return active<FsmStates::LocationStates::Explore>(game) &&
               active<FsmStates::LocationStates::FadeHidden>(game) &&
               !active<FsmStates::LocationStates::Render>(game)->isCrossfading();
    })) << "the desk shows, no fade over it";
    ASSERT_NE(active<FsmStates::HudStates::ExitSectionOpen>(game), nullptr);

    const FsmConfigValues::Rect& zone = game.root().getConfig().hud_.fullscreenExitRect;
    const int x = (zone.left + zone.right) / 2;
    const int y = (zone.top + zone.bottom) / 2;
    game.pushMouseMove(x, y);
    game.step(frame, 2);
    ASSERT_TRUE(game.root().getCurrentCursor().has_value());
    EXPECT_EQ(game.root().getCurrentCursor()->text, "exit");
    // Cleared just before the click, so that the count of exactly one further down covers this
    // click and nothing that happened on the way into the desk.
    LocationPlay::EventProbe::seen().clear();
    // Press and release are pushed with no frame between them, and both lie in the middle of the
    // zone, since a press or a release outside it would not leave the section.
    game.pushButton(true, SDL_BUTTON_LEFT, x, y);
    game.pushButton(false, SDL_BUTTON_LEFT, x, y);
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
        return active<FsmStates::LocationStates::Empty>(game) != nullptr;
    })) << "back in the workshop";
    const std::vector<std::string>& seen = LocationPlay::EventProbe::seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "ExitCurrentSection"), 1) << "through the exit zone";
    // The main view is itself a section and carries the location's name, so being back means that
    // the current section is called workshop.
    EXPECT_EQ(LocationPlay::gameState(game).getModel().getCurrentSectionName(), "workshop");
    EXPECT_TRUE(LocationPlay::stepUntil(
        game, [&] { return active<FsmStates::HudStates::ExitSectionClosed>(game) != nullptr; }, 10));
    EXPECT_EQ(LocationPlay::errors(game), "");
}
}
