// The HUD's exit zone, frame, puzzle panel and journal button in the running
// game over the sample yard, driven by the events the location and the
// scripts send and by clicks on the layout's widgets.
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/hud/exit_section_closed.h"
#include "game/src/fsm/hud/exit_section_open.h"
#include "game/src/fsm/hud/frame.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/hud/journal_closed.h"
#include "game/src/fsm/hud/journal_open.h"
#include "game/src/fsm/hud/puzzle_closed.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/fade_visible.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/root_base.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/fsm/tests/gameplay_probes.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/message_box_data.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_animation.h"
#include "game/src/gamecore/section.h"
#include "game/src/localization/string_base.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/hud/journal.h"
#include "game/src/spec/hud/velto_emotion.h"
#include "game/src/spec/hud/velto_speech.h"
#include "game/src/spec/hud/puzzle.h"
#include "game/src/spec/hud/puzzle_open.h"
#include "game/src/spec/location_bubbles/free_reactive.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/progress_indicator.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace FsmStates::HudStates;
using GameplayTest::Recorder;
using LocationPlay::active;
using Events = std::vector<std::string>;

// The tests of a suite share one running game, reached through game(). Whatever a test opens,
// hides or refuses would be met by the next one, so set-up empties the records and the derived
// fixtures put their section back in tear-down.
class HudSectionsTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        // hudGui() dereferences the active HUD without asking, so its presence is settled here for
        // all the tests.
        ASSERT_NE(active<FsmStates::Hud>(game()), nullptr);
        Recorder::refusedQueries().clear();
        // The frame lets events still waiting from the test before be handled. The records and the
        // log are cleared after it, not before, or those late events would count for the new test.
        game().step(LocationPlay::frame);
        Recorder::seen().clear();
        LocationPlay::EventProbe::seen().clear();
        game().log().clear();
    }

    void TearDown() override
    {
        Recorder::refusedQueries().clear();
        // The log was emptied in set-up, so an error found here was written during this very test.
        EXPECT_EQ(Harness::errors(game()), "");
    }

    // The event is processed before the call returns, and the handled mark is then read from the
    // event itself. The mark says that something took the event, not which state did.
    template <class E>
    static bool process(const E& event)
    {
        game().root().getFsm().processEvent(event);
        return event.isHandled();
    }
    static Gui::GuiManager& hudGui() { return active<FsmStates::Hud>(game())->getGui(); }
    // An unknown id gives null, so callers assert the result before they use it.
    static Gui::Widget* hudWidget(const char* id) { return hudGui().getRootWidget().findWidget(CrcString(id), false); }
    // What the HUD's sections asked of the game.
    static Events hudRequests()
    {
        // Other recorded events are left out, while the order of these four is kept, so a test can
        // compare the result with an exact sequence.
        return Recorder::seenAmong({"ShowIngameDialog", "HelpMinigame", "OpenJournal", "CloseJournal"});
    }
    static std::size_t seen(const char* name)
    {
        return std::count(Recorder::seen().begin(), Recorder::seen().end(), name);
    }
};

// ---- the exit zone ----

// The zone belongs to full-screen sections: the tests play in the workshop's desk.
class ExitZoneTest : public HudSectionsTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base starts the shared game, so it has to run before the first use of game() below.
        HudSectionsTest::SetUpTestSuite();
        Harness::post(game(), LocationEvents::GotoLocation("workshop", true, false));
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [] {
            return active<FsmStates::LocationStates::Empty>(game()) &&
                   LocationPlay::location(game()).getLocation()->getName() == "workshop";
        }));
    }

    void SetUp() override
    {
        HudSectionsTest::SetUp();
        enterDesk();
        // An assertion that fails inside enterDesk() ends just that helper. This check stops the
        // set-up when no zone came of it, before a test dereferences the zone.
        ASSERT_NE(exitZone(), nullptr);
        const FsmConfigValues::Rect& r = game().root().getConfig().hud_.fullscreenExitRect;
        zone_ = r;
        // Both edges belong to the zone, so a strict comparison means at least two pixels each
        // way. The tests rely on it when they take left + 1 and top + 1 as a point inside.
        ASSERT_LT(r.left, r.right);
        ASSERT_LT(r.top, r.bottom);
    }

    void TearDown() override
    {
        // A test may end with the zone open or already closed by an exit. Hiding it here brings
        // both to the closed state that the next set-up starts from.
        process(HudEvents::HideExitSection());
        EXPECT_NE(active<ExitSectionClosed>(game()), nullptr);
        HudSectionsTest::TearDown();
    }

    // In the desk with its exit zone shown; an exit left it for the workshop.
    static void enterDesk()
    {
        // After a test that did not exit, the game is still in the desk, so the trip is made only
        // when the current section is another one. That keeps repeated calls cheap.
        if (LocationPlay::location(game()).getCurrentSection()->getName() != "desk")
        {
            Harness::post(game(), LocationEvents::GotoSection("desk", false, false));
            ASSERT_TRUE(LocationPlay::stepUntil(game(), [] {
                return active<FsmStates::LocationStates::Explore>(game()) &&
                       active<FsmStates::LocationStates::FadeHidden>(game()) &&
                       !active<FsmStates::LocationStates::Render>(game())->isCrossfading();
            })) << "the desk shows, no fade over it";
        }
        // Tear-down hides the zone without leaving the desk, so staying there does not bring it
        // back and the event has to. If the zone is open already, nothing is sent.
        if (!exitZone())
            process(HudEvents::ShowExitSection());
    }

    // Null while the zone is closed. It is looked up anew at each use because an exit ends the
    // state, and a pointer kept across a release could outlive it.
    static ExitSectionOpen* exitZone() { return active<ExitSectionOpen>(game()); }
    // Straight to the zone: the HUD reports every HUD event handled in the
    // end. What the zone posts is handled by the next processed event.
    static bool handledByZone(const Fini::Event& event)
    {
        return exitZone()->dispatch(event).kind == Fini::Result::Kind::Handled;
    }
    // The result is taken before the frame runs, and the frame then handles what the zone posted.
    // After a release that exits, the zone may be gone when this returns.
    static bool mouse(int kind, int x, int y, bool guiHandled = false)
    {
        const bool handled = handledByZone(HudEvents::MouseEvent(kind, x, y, 0, guiHandled));
        game().step(LocationPlay::frame);
        return handled;
    }
    // The zone writes the cursor through the pointer to name, so an empty name after the call
    // means that it left the cursor to others. No frame is run here.
    static bool cursor(int x, int y, bool overHud, std::optional<CrcString>& name)
    {
        return handledByZone(HudEvents::UpdateCursor(x, y, &name, overHud));
    }
    // Exits are counted in the location's event probe, not in the Recorder that seen() reads, so
    // clearing one does not reset the other.
    static std::size_t exits()
    {
        const Events& seen = LocationPlay::EventProbe::seen();
        return std::count(seen.begin(), seen.end(), "ExitCurrentSection");
    }

    // A copy of the configured exit rectangle, with all four edges counted as inside.
    FsmConfigValues::Rect zone_;
};

struct Point
{
    int x;
    int y;
};

// One click as two points with the outcome expected of each half. pressUsedByGui goes with the
// press alone; the release is sent as free of the GUI in all the cases. exits is the number of
// exit events the whole click may cause.
struct ExitClickCase
{
    const char* name;
    Point press;
    bool pressUsedByGui;
    Point release;
    bool pressHandled;
    bool releaseHandled;
    std::size_t exits;
};

TEST_F(ExitZoneTest, OnlyAPressAndAReleaseBothInsideTheZoneAndFreeOfTheGuiLeaveTheSection)
{
    const Point inside{(zone_.left + zone_.right) / 2, (zone_.top + zone_.bottom) / 2};
    // The bottom row still belongs to the zone, so the first row outside is one further: with a
    // bottom of 700 this point lies at 701.
    const Point outside{(zone_.left + zone_.right) / 2, zone_.bottom + 1};
    // The edge case presses on one corner and releases on the opposite one, which shows that the
    // edges are included and that the two points need not match. The last case steps one column
    // past the left edge and is refused.
    const ExitClickCase cases[] = {
        {"inside, inside", inside, false, inside, true, true, 1},
        {"on the edges", {zone_.left, zone_.top}, false, {zone_.right, zone_.bottom}, true, true, 1},
        {"inside, released outside", inside, false, outside, true, false, 0},
        {"outside, released inside", outside, false, inside, false, false, 0},
        {"pressed on a HUD widget", inside, true, inside, false, false, 0},
        {"beside the left edge", {zone_.left - 1, inside.y}, false, inside, false, false, 0},
    };
    for (const ExitClickCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Leaving a section ends its exit zone.
        enterDesk();
        ASSERT_NE(exitZone(), nullptr);
        // Cleared after entering the desk, so that the count starts with this case's click.
        LocationPlay::EventProbe::seen().clear();
        EXPECT_EQ(mouse(FsmEvents::MouseEvent::LeftPress, c.press.x, c.press.y, c.pressUsedByGui), c.pressHandled);
        // The remembered press has to agree with the answer to the press event. A press that was
        // refused must leave no trace, or the release inside that follows would exit.
        EXPECT_EQ(exitZone()->isLeftMouseDownInZone(), c.pressHandled);
        EXPECT_EQ(mouse(FsmEvents::MouseEvent::LeftRelease, c.release.x, c.release.y), c.releaseHandled);
        // An exit ends the zone at once: the location goes back to the workshop.
        if (const ExitSectionOpen* zone = exitZone())
        {
            EXPECT_FALSE(zone->isLeftMouseDownInZone()) << "every release forgets the press";
        }
        // The zone closes exactly when an exit was made, so a refused click must leave it open.
        EXPECT_EQ(exitZone() == nullptr, c.exits > 0);
        EXPECT_EQ(exits(), c.exits);
        // These frames let the return to the workshop finish. The next enterDesk() decides by the
        // current section's name and would otherwise judge a change still under way.
        game().step(LocationPlay::frame, 10);
    }
}

struct ExitCursorCase
{
    const char* name;
    Point at;
    bool overHud;
    std::optional<std::string> cursor;
};

TEST_F(ExitZoneTest, TheExitCursorShowsInsideTheZoneButNotOverTheHudsWidgets)
{
    // The first two cases use the same point, so overHud alone makes the difference. The third
    // lies one row below the bottom edge.
    const ExitCursorCase cases[] = {
        {"inside", {zone_.left, zone_.bottom}, false, "exit"},
        {"over a HUD widget", {zone_.left, zone_.bottom}, true, std::nullopt},
        {"below", {zone_.left, zone_.bottom + 1}, false, std::nullopt},
    };
    for (const ExitCursorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::optional<CrcString> name;
        // The zone reports the question as handled just when it gives a cursor. If it claimed the
        // event without an answer, nobody else could supply one.
        EXPECT_EQ(cursor(c.at.x, c.at.y, c.overHud, name), c.cursor.has_value());
        EXPECT_EQ(name ? std::optional<std::string>(name->text) : std::nullopt, c.cursor);
    }
}

// The exit arrow names where it leads: the desk's way back to the workshop.
TEST_F(ExitZoneTest, InsideTheZoneTheTooltipNamesTheMainViewItLeadsBackTo)
{
    struct Case
    {
        const char* name;
        Point at;
        std::optional<std::string> tooltip;
    };
    // The bottom left corner is inside and the row under it outside, the same border that the
    // clicks and the cursor follow.
    const Case cases[] = {
        {"inside", {zone_.left, zone_.bottom}, "tooltips/exit/workshop"},
        {"below", {zone_.left, zone_.bottom + 1}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::optional<CrcString> tooltip;
        std::string owner;
        // The tooltip and its owner are filled together. Below the zone the event stays unhandled
        // and both keep the values they were created with.
        EXPECT_EQ(handledByZone(HudEvents::UpdateCursorTooltip(c.at.x, c.at.y, &tooltip, &owner)),
                  c.tooltip.has_value());
        EXPECT_EQ(tooltip ? std::optional<std::string>(tooltip->text) : std::nullopt, c.tooltip);
        EXPECT_EQ(owner, c.tooltip ? ExitSectionOpen::tooltipOwner : "");
    }
    // The tooltip is a key made for the location it leads to. This line makes sure that the string
    // table has words for it, so that the player reads a sentence and not the key.
    EXPECT_EQ(StringBase::instance()->getString(CrcString("tooltips/exit/workshop")), "Back to the workshop");
}

TEST_F(ExitZoneTest, WhileAFadeShowsOrTheGameplayRefusesTheZoneTakesNeitherClicksNorTheCursor)
{
    // Each refusal brings its own start and end, so the same checks run under both and the end
    // removes the cause before the next one begins.
    struct Refusal
    {
        const char* name;
        std::function<void()> start;
        std::function<void()> end;
    };
    const Refusal refusals[] = {
        {"a location fade", [] { process(LocationEvents::FadeIn(0.5f)); },
         [] {
             // The fade runs out by itself, so its end is waited for. The assertion returns from
             // this lambda alone, and the checks after the loop would then show that the zone
             // still refuses.
             ASSERT_TRUE(LocationPlay::stepUntil(
                 game(), [] { return active<FsmStates::LocationStates::FadeVisible>(game()) == nullptr; }, 20));
         }},
        {"the exit question refused", [] { Recorder::refusedQueries().insert("exit"); },
         [] { Recorder::refusedQueries().clear(); }},
    };
    const Point inside{zone_.left + 1, zone_.top + 1};
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.name);
        LocationPlay::EventProbe::seen().clear();
        r.start();
        std::optional<CrcString> name;
        EXPECT_FALSE(cursor(inside.x, inside.y, false, name));
        EXPECT_FALSE(name.has_value());
        // The refused press must not be remembered either. Otherwise the release below, or one
        // made after the refusal has ended, would complete a click that was never accepted.
        EXPECT_FALSE(mouse(FsmEvents::MouseEvent::LeftPress, inside.x, inside.y));
        EXPECT_FALSE(exitZone()->isLeftMouseDownInZone());
        EXPECT_FALSE(mouse(FsmEvents::MouseEvent::LeftRelease, inside.x, inside.y));
        EXPECT_EQ(exits(), 0u);
        r.end();
    }
    ASSERT_NE(exitZone(), nullptr);
    // This proves that the refusals do not stick. The click is a full one and leaves the desk, so
    // tear-down may find the zone closed already.
    EXPECT_TRUE(mouse(FsmEvents::MouseEvent::LeftPress, inside.x, inside.y)) << "and afterwards it does again";
    EXPECT_TRUE(mouse(FsmEvents::MouseEvent::LeftRelease, inside.x, inside.y));
}

TEST_F(HudSectionsTest, TheExitZoneExistsOnlyBetweenItsShowAndHide)
{
    const FsmConfigValues::Rect& zone = game().root().getConfig().hud_.fullscreenExitRect;
    // The question goes through the whole state machine here, not straight to the zone as in the
    // zone's own tests. Something else might name a cursor too, so the text is compared and not
    // just its presence.
    const auto cursorInZone = [&] {
        std::optional<CrcString> name;
        process(FsmEvents::UpdateCursor(zone.left, zone.top, &name));
        return name && name->text == ExitSectionOpen::exitCursor;
    };
    EXPECT_NE(active<ExitSectionClosed>(game()), nullptr);
    EXPECT_FALSE(cursorInZone());
    process(HudEvents::ShowExitSection());
    EXPECT_NE(active<ExitSectionOpen>(game()), nullptr);
    EXPECT_TRUE(cursorInZone()) << "through the root's question";
    process(HudEvents::HideExitSection());
    EXPECT_NE(active<ExitSectionClosed>(game()), nullptr);
    EXPECT_FALSE(cursorInZone());
}

// ---- the frame ----

TEST_F(HudSectionsTest, TheFrameSlidesOutWithTheHudAndBackByTheConfiguredHeights)
{
    Frame& frame = *active<Frame>(game());
    ASSERT_NE(frame.getFrameWidget(), nullptr);
    // Taken while the frame is fully shown, as the base for both comparisons below.
    const int shownY = frame.getFrameWidget()->getY();
    const FsmConfigValues::PanelPositions& heights = game().root().getConfig().hud_.frameY;

    process(HudEvents::HideAllOpenSections(false));
    // A progress of 1 means fully hidden and 0 fully shown. The hide was asked for without the
    // immediate flag, so it needs frames to get there.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return frame.getHider()->getProgress() == 1.0f; }, 100));
    // The configuration is used as a distance, not as a position. With 600 for visible and 700 for
    // hidden the widget has to move down by 100 from wherever the layout placed it.
    EXPECT_EQ(frame.getFrameWidget()->getY(), shownY + int(heights.hidden - heights.visible));

    process(HudEvents::ShowAllOpenSections(true));
    EXPECT_EQ(frame.getFrameWidget()->getY(), shownY) << "an immediate show jumps back";
}

TEST_F(HudSectionsTest, TopmostAnimationSetsPlayAboveTheHudSideBySideAndLeaveWhenTheyEnd)
{
    Scene2d& topmost = active<Frame>(game())->getTopmostScene();
    // The count of all nodes before playing is the mark to return to, so children left behind by a
    // finished set would be noticed as well.
    const std::size_t before = topmost.getWorld().countSubtree();
    const char* set = "/scenes/workshop/cabinet_open";
    EXPECT_TRUE(process(HudEvents::PlayTopmostAnimset(100.0f, 200.0f, set)));
    EXPECT_TRUE(process(HudEvents::PlayTopmostAnimset(300.0f, 400.0f, set)));

    std::vector<SceneNode*> objects;
    topmost.getWorld().findAllNodes(CrcString(set), objects);
    ASSERT_EQ(objects.size(), 2u) << "the same name twice";
    // The order in which the two objects are found is not assumed, so their sums are compared: 100
    // + 300 gives 400 across and 200 + 400 gives 600 down.
    EXPECT_EQ(objects[0]->getPosition().x + objects[1]->getPosition().x, 400.0f);
    EXPECT_EQ(objects[0]->getPosition().y + objects[1]->getPosition().y, 600.0f);
    game().step(LocationPlay::frame, 2);
    for (SceneNode* object : objects)
        EXPECT_LT(static_cast<SceneObject2d*>(object)->getAlphaBase(), 1.0f) << "playing";

    // The set lasts 0.6 s; the finished objects go with the next scene update.
    game().step(LocationPlay::frame, 8);
    // The finished objects have left the scene by now, so the pointers collected above must not be
    // used from here on.
    EXPECT_EQ(topmost.getWorld().countSubtree(), before);
}

// ---- the puzzle panel ----

class PuzzlePanelTest : public HudSectionsTest
{
protected:
    void SetUp() override
    {
        HudSectionsTest::SetUp();
        process(HudEvents::ShowPuzzle(true));
        game().step(LocationPlay::frame);
        ASSERT_NE(active<PuzzleOpen>(game()), nullptr);
        section_ = active<Puzzle>(game());
        ASSERT_NE(section_->getSkipButton(), nullptr);
        ASSERT_NE(section_->getHelpButton(), nullptr);
        ASSERT_NE(section_->getSkipProgress(), nullptr);
        // The panel has to be fully shown, with a progress of 0, because its buttons do nothing
        // while it fades.
        ASSERT_EQ(section_->getHider()->getProgress(), 0.0f);
        // The model is shared by the suite and may hold messages already, so the tests compare
        // with this count and not with zero.
        messages_ = model().getMessageCount();
    }

    void TearDown() override
    {
        // Dialogs still open are declined one after another until none is left. An open question
        // would otherwise stay in the shared game and meet the next test.
        while (active<FsmStates::IngameDialogOpen>(game()))
            DialogSteps::clickButton(game(), active<FsmStates::IngameDialogOpen>(game())->getDialog(), "button_no");
        process(HudEvents::HidePuzzle(true));
        HudSectionsTest::TearDown();
    }

    static Gamecore::Model& model() { return LocationPlay::gameState(game()).getModel(); }
    Gui::Button& skip() const { return *section_->getSkipButton(); }
    std::uint32_t indicator() const { return section_->getSkipProgress()->getState(); }

    Puzzle* section_ = nullptr;
    std::size_t messages_ = 0;
};

// One progress value with the indicator state and the button state that it has to produce.
struct ProgressCase
{
    float progress;
    std::uint32_t indicator;
    bool skipEnabled;
};

TEST_F(PuzzlePanelTest, TheIndicatorShowsThousandthsAndTheSkipButtonWakesOnlyAtFull)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The indicator rounds to the nearest thousandth: 0.0005 gives 1 and 0.0004 gives 0. It is not
    // cut at full, so 1.2 shows 1200. At 0.9995 it already reads 1000 while the button still
    // sleeps, because the button goes by the progress itself. The 0.5 after the 1.0 shows that a
    // falling progress puts it back to sleep.
    const ProgressCase cases[] = {
        {0.25f, 250, false}, {1.0f, 1000, true},  {0.5f, 500, false},     {1.2f, 1200, true},
        {0.0005f, 1, false}, {0.0004f, 0, false}, {0.9995f, 1000, false}, {nan, 0, false},
    };
    for (const ProgressCase& c : cases)
    {
        SCOPED_TRACE(c.progress);
        EXPECT_TRUE(process(HudEvents::UpdateSkipPuzzleProgress(c.progress)));
        // For NaN no indicator state is expected. What matters is that the event is still taken
        // and that the button stays asleep.
        if (!std::isnan(c.progress))
        {
            EXPECT_EQ(indicator(), c.indicator);
        }
        EXPECT_EQ(skip().isEnabled(), c.skipEnabled);
    }
}

TEST_F(PuzzlePanelTest, EveryOpeningPutsTheSkipButtonToSleepAndAClosedPanelIgnoresProgress)
{
    process(HudEvents::UpdateSkipPuzzleProgress(1.0f));
    ASSERT_TRUE(skip().isEnabled());

    process(HudEvents::HidePuzzle(true));
    EXPECT_NE(active<PuzzleClosed>(game()), nullptr);
    EXPECT_FALSE(skip().isEnabled());
    EXPECT_FALSE(process(HudEvents::UpdateSkipPuzzleProgress(0.3f))) << "nobody listens";
    // The ignored 0.3 would have shown as 300, so the 1000 left by the earlier full progress
    // proves that the closed panel did not touch the indicator.
    EXPECT_EQ(indicator(), 1000u);

    process(HudEvents::ShowPuzzle(true));
    game().step(LocationPlay::frame);
    // The indicator and the button part ways here: the old 1000 may stay on show, but it does not
    // wake the button. That takes a new progress event.
    EXPECT_FALSE(skip().isEnabled()) << "asleep until the next full progress";
    EXPECT_EQ(indicator(), 1000u) << "the indicator keeps its last state";
}

TEST_F(PuzzlePanelTest, ASkipClickQueuesOneConfirmationAndOpensTheDialog)
{
    process(HudEvents::UpdateSkipPuzzleProgress(1.0f));
    Harness::click(game(), skip());
    EXPECT_EQ(seen("ShowIngameDialog"), 1u);
    // Exactly one message is added, and it is still in the model with the dialog open, which
    // agrees with isRemovedOnOpen() being false below.
    ASSERT_EQ(model().getMessageCount(), messages_ + 1);
    const FsmStates::IngameDialogOpen* dialog = active<FsmStates::IngameDialogOpen>(game());
    ASSERT_NE(dialog, nullptr);
    const Gamecore::MessageBoxData& message = dialog->getMessage();
    EXPECT_EQ(message.getKind(), "confirmation");
    // In this message the text id holds the finished text from the string table, not its key.
    EXPECT_EQ(message.getTextId(), StringBase::instance()->getString(CrcString("ui/confirmations/skip_puzzle")));
    EXPECT_TRUE(message.isAnsweredByHandler());
    EXPECT_FALSE(message.isRemovedOnOpen());
    EXPECT_FALSE(message.getScript() || message.getPicture() || message.getPictureSize() || message.getPicturePivot());

    DialogSteps::clickButton(game(), dialog->getDialog(), "button_no");
    game().step(LocationPlay::frame, 3);
    EXPECT_EQ(active<FsmStates::IngameDialogOpen>(game()), nullptr);
    // The record was emptied in set-up, so the list covers the click and the answer together. The
    // no must add no request to the one that opened the dialog.
    EXPECT_EQ(hudRequests(), Events{"ShowIngameDialog"}) << "declined: nothing further";
}

TEST_F(PuzzlePanelTest, NeitherButtonActsWhileThePanelFadesOrTheGameplayRefuses)
{
    struct Refusal
    {
        const char* name;
        std::function<void()> start;
        std::function<void()> end;
    };
    Puzzle& puzzle = *section_;
    // The fade is started without the immediate flag and given one frame, so the panel is caught
    // on its way. Its end shows the panel again at once, and the second case then tests the
    // refused question alone.
    const Refusal refusals[] = {
        {"the panel fading",
         [&] {
             puzzle.animate(false, false);
             game().step(LocationPlay::frame);
         },
         [&] { puzzle.animate(true, true); }},
        {"the question refused", [] { Recorder::refusedQueries().insert("skip or hint"); },
         [] { Recorder::refusedQueries().clear(); }},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.name);
        // The progress is made full before each refusal. With a sleeping skip button the silence
        // checked below could come from the button and would say nothing about the refusal.
        process(HudEvents::UpdateSkipPuzzleProgress(1.0f));
        r.start();
        Recorder::seen().clear();
        // The callbacks as the buttons raise them: a fading panel still takes clicks.
        hudGui().onWidgetClick(skip(), std::nullopt);
        hudGui().onWidgetClick(*section_->getHelpButton(), std::nullopt);
        // A request raised outside a dispatch waits for the next frame, so without this step the
        // lists would be empty even if a button had acted.
        game().step(LocationPlay::frame);
        EXPECT_EQ(hudRequests(), Events{});
        EXPECT_EQ(model().getMessageCount(), messages_);
        r.end();
    }
}

// A click on the sleeping skip button says it is not ready yet; neither its
// press nor its release goes on past the HUD. Beside the button, or once it
// is awake, the panel leaves the mouse alone.
TEST_F(PuzzlePanelTest, AClickOnTheSleepingSkipButtonSaysItIsNotReadyAndGoesNoFurther)
{
    process(HudEvents::UpdateSkipPuzzleProgress(0.5f));
    ASSERT_FALSE(skip().isEnabled());
    const Harness::LayoutPoint middle = Harness::middleOf(skip());
    const int x = middle.x;
    const int y = middle.y;
    PuzzleOpen& open = *active<PuzzleOpen>(game());
    const auto handled = [&](int kind, int atX) {
        // The event goes straight to the open panel and is marked as used by the GUI, so the
        // result shows whether the panel itself keeps it from going on.
        return open.dispatch(HudEvents::MouseEvent(kind, atX, y, 0, true)).kind == Fini::Result::Kind::Handled;
    };
    EXPECT_TRUE(handled(FsmEvents::MouseEvent::LeftPress, x));
    EXPECT_TRUE(handled(FsmEvents::MouseEvent::LeftRelease, x));
    // One full width left of the middle is half a width past the edge. A button 100 wide at 200
    // has its middle at 250, and 150 lies outside it.
    EXPECT_FALSE(handled(FsmEvents::MouseEvent::LeftRelease, x - skip().getWidth()));

    // Now the same click is made with the mouse through the whole game, and the remark has to
    // arrive in the location's bubble.
    Harness::click(game(), skip());
    game().step(LocationPlay::frame);
    const auto* remarks = active<FsmStates::LocationStates::BubbleStates::FreeReactive>(game());
    ASSERT_NE(remarks, nullptr);
    ASSERT_FALSE(remarks->getTexts().empty());
    EXPECT_EQ(remarks->getTexts().front().text_,
              StringBase::instance()->getString(CrcString(PuzzleOpenBase::skipNotReadyText)));
    EXPECT_EQ(hudRequests(), Events{});
    EXPECT_EQ(model().getMessageCount(), messages_);

    process(HudEvents::UpdateSkipPuzzleProgress(1.0f));
    EXPECT_FALSE(handled(FsmEvents::MouseEvent::LeftRelease, x)) << "awake, the button answers itself";
}

// ---- the journal button ----

class JournalButtonTest : public HudSectionsTest
{
protected:
    void SetUp() override
    {
        HudSectionsTest::SetUp();
        // Shown at once, so that the button is open from the start and the handler for clicks is
        // active.
        process(HudEvents::ShowJournal(true));
        ASSERT_NE(active<JournalOpen>(game()), nullptr);
        section_ = active<Journal>(game());
        button_ = hudWidget(JournalBase::buttonName);
        ASSERT_NE(button_, nullptr);
    }

    void TearDown() override
    {
        // A test may have hidden the button, and the game goes on to the next one, so it is put
        // back whatever happened.
        process(HudEvents::ShowJournal(true));
        HudSectionsTest::TearDown();
    }

    // The button's click as the widget raises it.
    void raiseClick() const { hudGui().onWidgetClick(*button_, std::nullopt); }

    Journal* section_ = nullptr;
    Gui::Widget* button_ = nullptr;
};

TEST_F(JournalButtonTest, TwoClicksBeforeTheScreenAnswersOpenThenCloseAndTheFlagFollowsAtOnce)
{
    // The second click is judged by the flag that the first one set, not by the screen, which has
    // not answered yet. That is why two quick clicks ask for opening and then closing, not twice
    // for opening.
    ASSERT_FALSE(section_->isJournalOpen());
    // Raised outside a dispatch, both requests wait for the next frame.
    raiseClick();
    EXPECT_TRUE(section_->isJournalOpen());
    raiseClick();
    EXPECT_FALSE(section_->isJournalOpen());
    game().step(LocationPlay::frame);
    EXPECT_EQ(hudRequests(), (Events{"OpenJournal", "CloseJournal"}));
    // The journal screen gets time to send its own notifications, and they must not turn the flag
    // on again after the closing request.
    game().step(LocationPlay::frame, 20);
    EXPECT_FALSE(section_->isJournalOpen());
}

TEST_F(JournalButtonTest, TheScreensNotificationsSetTheFlagOnlyWhileTheButtonIsOpen)
{
    struct NotificationCase
    {
        const char* name;
        bool buttonOpen;
        std::function<void()> notify;
        bool flagAfter;
    };
    // The order matters: the second case leaves the flag false, so the third can show that an
    // opening notification is ignored while the button is hidden.
    const NotificationCase cases[] = {
        {"opening", true, [] { process(FsmEvents::Callbacks::JournalOpening()); }, true},
        {"closing", true, [] { process(FsmEvents::Callbacks::JournalClosing()); }, false},
        {"opening, button hidden", false, [] { process(FsmEvents::Callbacks::JournalOpening()); }, false},
    };
    for (const NotificationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both branches need one common type, hence the casts to the base event. The temporary
        // event lives until the whole statement ends, so the reference is valid during the call.
        process(c.buttonOpen ? static_cast<const Fini::Event&>(HudEvents::ShowJournal(true))
                             : static_cast<const Fini::Event&>(HudEvents::HideJournal(true)));
        c.notify();
        EXPECT_EQ(section_->isJournalOpen(), c.flagAfter);
    }
}

TEST_F(JournalButtonTest, AHiddenButtonTakesNoClicks)
{
    process(HudEvents::HideJournal(true));
    EXPECT_NE(active<JournalClosed>(game()), nullptr);
    // The click is raised directly at the GUI, so the refusal has to come from the closed state
    // and not from the mouse missing a hidden widget.
    raiseClick();
    game().step(LocationPlay::frame);
    EXPECT_EQ(hudRequests(), Events{});
    EXPECT_FALSE(section_->isJournalOpen());
}

// ---- a layout without the sections' widgets ----

// The sample data with a HUD layout whose one widget of a puzzle name is a label.
GameHarness::Options gameWithBareHudLayout()
{
    namespace fs = std::filesystem;
    // The folder is static because the options carry just its path, and the game goes on reading
    // from it after this function has returned.
    static const TemporaryFolder folder;
    // The whole sample data is copied so that the layout can be replaced without touching the
    // original. Overwriting lets a second call reuse the same folder.
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", folder.path() / "resources",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(folder.path() / "resources" / "hud" / "common");
    // The stream is a temporary and closes at the end of this statement, so the layout is
    // completely written before a game can read it.
    std::ofstream(folder.path() / "resources" / "hud" / "common" / "layout.gui") << R"(<?xml version="1.0"?>
<gui>
  <label id="puzzle_skip"><position x="10" y="10"/><text font="/engine/fonts/system">skip</text></label>
</gui>
)";
    GameHarness::Options options;
    options.dataFolder = folder.path();
    return options;
}

TEST(HudSectionsWithoutWidgetsTest, EachMissingWidgetIsToldAndTheSectionsWorkOnWithoutIt)
{
    GameHarness game(gameWithBareHudLayout());
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The id puzzle_skip does exist in this layout, but on a label, so the search for a button has
    // to report it as missing like the others. At least one line is asked for, as a message may be
    // repeated.
    for (const char* line :
         {"FsmStates::HudStates::Frame: can't find widget 'hud_frame'",
          "FsmStates::HudStates::Puzzle: group \"puzzle_panel\" not found!",
          "FsmStates::HudStates::Puzzle: button \"puzzle_skip\" not found!",
          "FsmStates::HudStates::Puzzle: button \"puzzle_help\" not found!",
          "FsmStates::HudStates::Puzzle: progress \"puzzle_skip_progress\" not found!",
          "FsmStates::HudStates::VeltoEmotion: widget \"velto_emotion_image\" not found!",
          "FsmStates::HudStates::VeltoEmotion: no widgets found with id \"velto_emotion_ray\"!",
          "FsmStates::HudStates::VeltoSpeech::initGuiImpl() : label \"velto_speech_text\" not found!",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message, split to fit the line
          "FsmStates::HudStates::VeltoSpeech::initGuiImpl() : no widgets found with id "
          "\"velto_speech_glow\"!"})
        EXPECT_GE(game.log().count(line), 1u) << line;

    Fini::Fsm& fsm = game.root().getFsm();
    fsm.processEvent(HudEvents::ShowPuzzle(false));
    game.step(LocationPlay::frame, 3);
    ASSERT_NE(active<PuzzleOpen>(game), nullptr);
    // The event is kept in a variable because its handled mark is read after the processing.
    const HudEvents::UpdateSkipPuzzleProgress progress(1.0f);
    fsm.processEvent(progress);
    EXPECT_TRUE(progress.isHandled());
    // Hiding and showing follow each other with no frame between, both animated, so the sections
    // have to turn round without a widget to move.
    fsm.processEvent(HudEvents::HideAllOpenSections(false));
    fsm.processEvent(HudEvents::ShowAllOpenSections(false));
    fsm.processEvent(HudEvents::ShowExitSection());
    const FsmConfigValues::Rect& zone = game.root().getConfig().hud_.fullscreenExitRect;
    const HudEvents::MouseEvent press(FsmEvents::MouseEvent::LeftPress, zone.left, zone.top, 0, false);
    fsm.processEvent(press);
    EXPECT_TRUE(press.isHandled()) << "the zone takes the press without a sign to show";
    fsm.processEvent(HudEvents::HideExitSection());
    game.step(LocationPlay::frame, 10);

    // Velto's panels open and hold the message without a label to show it in.
    auto& messages = static_cast<Gamecore::SpecModel&>(LocationPlay::gameState(game).getModel()).getVeltoMessages();
    // The message is put straight into the model without an event. The speech and emotion panels
    // have to notice it by themselves within the frames that follow.
    messages.emplace_back();
    game.step(LocationPlay::frame, 10);
    auto* speech = active<FsmStates::HudStates::VeltoSpeechOpen>(game);
    ASSERT_NE(speech, nullptr);
    EXPECT_NE(active<FsmStates::HudStates::VeltoEmotionOpen>(game), nullptr);
    const HudEvents::MouseEvent release(FsmEvents::MouseEvent::LeftRelease, 400, 400, 0, false);
    // The release is given to the speech state directly. It must let it pass, as a click can
    // dismiss just a message that is on show, and the message must also stay in the model.
    EXPECT_EQ(speech->dispatch(release).kind, Fini::Result::Kind::Unhandled) << "no message shows: the clicks go on";
    EXPECT_EQ(messages.size(), 1u);
    // The message is removed before the panels are hidden, since its presence is what opened them.
    messages.clear();
    fsm.processEvent(HudEvents::HideVeltoSpeech(true));
    fsm.processEvent(HudEvents::HideVeltoEmotion(true));
    game.step(LocationPlay::frame, 2);
    // The whole run must also pass without a failed debug check in the log.
    EXPECT_EQ(game.log().count("debug check"), 0u);
}
}
