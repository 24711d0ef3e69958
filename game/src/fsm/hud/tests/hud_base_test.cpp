// The HUD base in the running game over the sample yard: how it turns the
// root's input into its own and offers it to the sections, its input lock,
// the Escape guard, showing and hiding, and the reload of its layout. A probe
// section takes the place of the last region's section.
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/menu_events.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_animation.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/hud/puzzle.h"
#include "game/src/spec/hud/sides.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FsmStates::Hud;
using FsmStates::HudBase;
using LocationPlay::active;
using LocationPlay::frame;

// Stands in the HUD's last region: notes the HUD events that reach it and
// takes the input events while told to.
class SectionProbe : public Fini::State<Hud, SectionProbe, HudBase::SidesRegion>
{
public:
    // The machine creates the state, so the test has no instance at hand; function statics let
    // both sides reach the same list. It outlives a single test and is therefore cleared in SetUp.
    static std::vector<std::string>& seen()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static bool& takesInput()
    {
        // Shared in the same way as the list. While true, the probe reports the input events as
        // handled; notices pass through it in either case.
        static bool takes = false;
        return takes;
    }

    // An event needs its place in this list as well as a react overload below, so a new overload
    // has to be added in both.
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<SectionProbe, HudEvents::MouseEvent, HudEvents::KeyboardEvent, HudEvents::UpdateCursor,
                           HudEvents::UpdateCursorTooltip, HudEvents::DragAndDrop, HudEvents::ShowAllOpenSections,
                           HudEvents::HideAllOpenSections, FsmStates::MenuStates::Events::OpenOptions>(desc);
    }

    // The line holds the kind as a number and whether a widget had already taken the event. A move
    // over a button reads "mouse 6 gui", the same move beside it "mouse 6".
    Fini::Result react(const HudEvents::MouseEvent& e)
    {
        return input("mouse " + std::to_string(e.kind) + (e.guiHandled ? " gui" : ""));
    }
    Fini::Result react(const HudEvents::KeyboardEvent& e)
    {
        return input("key " + std::to_string(e.type) + " " + std::to_string(e.key));
    }
    Fini::Result react(const HudEvents::UpdateCursor& e) { return input(e.overHud ? "cursor over" : "cursor"); }
    Fini::Result react(const HudEvents::UpdateCursorTooltip&) { return input("tooltip"); }
    Fini::Result react(const HudEvents::DragAndDrop&) { return input("drag"); }
    Fini::Result react(const HudEvents::ShowAllOpenSections& e) { return note(e.immediate ? "show at once" : "show"); }
    Fini::Result react(const HudEvents::HideAllOpenSections& e) { return note(e.immediate ? "hide at once" : "hide"); }
    Fini::Result react(const FsmStates::MenuStates::Events::OpenOptions&) { return note("options"); }

private:
    // Notes a notice and always leaves it unhandled, so the probe does not keep it from whoever
    // else reacts to it.
    static Fini::Result note(const std::string& line)
    {
        seen().push_back(line);
        return Fini::Result::unhandled();
    }
    // The line is written before the answer is given, so the list shows what reached the section
    // whether or not it was taken.
    static Fini::Result input(const std::string& line)
    {
        seen().push_back(line);
        return takesInput() ? Fini::Result::handled() : Fini::Result::unhandled();
    }
};

// Nothing refers to this object by name; constructing it at program start registers the probe, so
// that the machine can enter it by its descriptor later.
const Fini::StateRegistration<SectionProbe> sectionProbeRegistration;

using Point = Harness::LayoutPoint;
using Harness::middleOf;

// The game is a member, so each test plays in a new one and may leave its HUD in any condition.
// Only the probe's static list and switch carry over between tests.
class HudBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LocationPlay::enterNewGame(game_));
        // Play handed back as a player sees it: a key would reach the HUD.
        ASSERT_TRUE(LocationPlay::stepUntilEscapeReachesHud(game_));
        ASSERT_NE(hud(), nullptr);
        // The real section is the active state of the last region, and the transition puts the
        // probe in its place. The order matters: the region must already have been entered, or
        // there is nothing to leave.
        FsmStates::HudStates::Sides* sides = active<FsmStates::HudStates::Sides>(game_);
        ASSERT_NE(sides, nullptr);
        ASSERT_NE(fsm().transit(*sides, &SectionProbe::getStateDescriptor()), nullptr);
        // Cleared after the transition, so a test starts without lines from an earlier test or
        // from the entry itself.
        SectionProbe::seen().clear();
        SectionProbe::takesInput() = false;
    }

    // Done here and not at the end of a test body, so the switch is reset even when a test stops
    // halfway.
    void TearDown() override { SectionProbe::takesInput() = false; }

    // Looked up on every call because some tests make the machine enter the HUD again, after which
    // an earlier pointer must not be used.
    Hud* hud() const { return active<Hud>(game_); }
    Fini::Fsm& fsm() const { return game_.root().getFsm(); }
    Gamecore::Model& model() const { return hud()->getModel(); }
    Gui::GuiManager& gui() const { return hud()->getGui(); }
    Gui::Widget& widget(const char* id) const
    {
        Gui::Widget* found = gui().getRootWidget().findWidget(CrcString(id), false);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // Offered to the HUD alone, as the gameplay state offers it in its turn.
    bool handledByHud(const Fini::Event& event) const
    {
        return hud()->dispatch(event).kind == Fini::Result::Kind::Handled;
    }
    // Runs the posted events through the machine: a no-op event from the root.
    void settle() const { fsm().processEvent(FsmStates::RootBase::EventDummy()); }
    // Hands over the lines and empties the list in one step, so each check sees only what came
    // since the check before it.
    std::vector<std::string> takeSeen() const
    {
        std::vector<std::string> lines;
        lines.swap(SectionProbe::seen());
        return lines;
    }

    GameHarness game_;
};

// Two separate ways of being out of sight: Hidden comes from a Hide event, SwitchedOff from the
// flag in the model with no event sent.
enum class Shown
{
    Shown,
    Hidden,
    SwitchedOff,
};

// One combination of the HUD's visibility, the place of the pointer and the section's answer, with
// the result for each of the five input events.
struct InputCase
{
    const char* name;
    Shown shown;
    bool onWidget;
    bool sectionTakes;
    // The root's mouse, key, cursor, tooltip and drag events reported handled,
    // as "mkctd" with a dot for each one left to the location.
    const char* handled;
    // What the section saw, in that order.
    std::vector<std::string> seen;
};

TEST_F(HudBaseTest, InputReachesTheSectionsOnlyWhileTheHudShowsAndIsHandledWhereAWidgetOrASectionTookIt)
{
    // The pause button stands for any widget that takes the pointer.
    const Point onButton = middleOf(widget("pause_button"));
    // On the strip's band, which lets clicks through, between the buttons.
    const Point beside{512, 740};
    // Taking and seeing are separate: while the HUD shows, the section sees all five events even
    // when a widget has taken them. The key has no place on the screen, so in "m.ctd" it is the
    // one event that is left over a widget when the section declines it.
    const std::vector<InputCase> cases{
        {"shown, on a widget, section takes",
         Shown::Shown,
         true,
         true,
         "mkctd",
         {"mouse 6 gui", "key 0 65", "cursor over", "tooltip", "drag"}},
        {"shown, on a widget, section leaves",
         Shown::Shown,
         true,
         false,
         "m.ctd",
         {"mouse 6 gui", "key 0 65", "cursor over", "tooltip", "drag"}},
        {"shown, beside, section takes",
         Shown::Shown,
         false,
         true,
         "mkctd",
         {"mouse 6", "key 0 65", "cursor", "tooltip", "drag"}},
        {"shown, beside, section leaves",
         Shown::Shown,
         false,
         false,
         ".....",
         {"mouse 6", "key 0 65", "cursor", "tooltip", "drag"}},
        {"hidden, on a widget", Shown::Hidden, true, true, ".....", {}},
        {"hidden, beside", Shown::Hidden, false, true, ".....", {}},
        {"switched off, on a widget", Shown::SwitchedOff, true, true, ".....", {}},
        {"switched off, beside", Shown::SwitchedOff, false, true, ".....", {}},
    };
    for (const InputCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one game, so each asks for a shown HUD with the switch on before it
        // applies its own condition.
        fsm().processEvent(HudEvents::Show(true));
        model().setHudEnabled(true);
        if (c.shown == Shown::Hidden)
            fsm().processEvent(HudEvents::Hide(true));
        // No update follows the switch, so the HUD has not yet slid out when the input arrives.
        // The input must be refused because of the flag alone.
        if (c.shown == Shown::SwitchedOff)
            model().setHudEnabled(false);
        settle();
        // Drops the lines that showing and hiding have just caused, so that only input is compared
        // below.
        takeSeen();
        SectionProbe::takesInput() = c.sectionTakes;

        const Point at = c.onWidget ? onButton : beside;
        std::optional<CrcString> cursor;
        // The events carry pointers to these variables, and the HUD writes its answer through
        // them. Tooltip and text start filled because the answer here is to clear one and replace
        // the other; the empty cursor is to be set.
        std::optional<CrcString> tooltip = CrcString("location");
        std::string text = "a tooltip";
        bool accepted = false;
        const FsmEvents::DragAndDrop drag(at.x, at.y, &accepted);
        std::string handled;
        // Each answer adds one character in a fixed order, so a single comparison shows which of
        // the five events went wrong.
        handled += handledByHud(FsmEvents::MouseEvent(FsmEvents::MouseEvent::Move, at.x, at.y)) ? 'm' : '.';
        // 'A' has the value 65, which is why the probe's line reads "key 0 65".
        handled += handledByHud(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, 'A')) ? 'k' : '.';
        handled += handledByHud(FsmEvents::UpdateCursor(at.x, at.y, &cursor)) ? 'c' : '.';
        handled += handledByHud(FsmEvents::UpdateCursorTooltip(at.x, at.y, &tooltip, &text)) ? 't' : '.';
        handled += handledByHud(drag) ? 'd' : '.';
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(takeSeen(), c.seen);

        // Over a widget the HUD answers the cursor and tooltip before the sections.
        const bool answered = c.shown == Shown::Shown && c.onWidget;
        // Beside a widget the value stays empty even when the section takes the event, since the
        // probe handles it without writing an answer.
        EXPECT_EQ(cursor, answered ? std::optional<CrcString>(CrcString("idle")) : std::nullopt);
        // The HUD owns the place and offers no tooltip.
        EXPECT_EQ(tooltip, answered ? std::nullopt : std::optional<CrcString>(CrcString("location")));
        EXPECT_EQ(text, answered ? HudBase::ownerName : "a tooltip");
        // Taking a drag means only that it does not go on to the location; nothing here accepts
        // what is dragged, so the flag stays false even with a "d" in the result.
        EXPECT_FALSE(accepted);
    }
    EXPECT_EQ(Harness::errors(game_), "");
}

// A sequence of locks and releases, with the state expected once all of them have run.
struct LockCase
{
    const char* name;
    // Flags of a lock, or -1 for a release, in order.
    std::vector<int> steps;
    // Locks still held after the last step.
    int counter;
    // Whether the pause, journal and hint buttons take input afterwards.
    bool pause;
    bool journal;
    bool hint;
    // Whether the log must hold the failed check that a release without a lock causes.
    bool failedCheck;
};

TEST_F(HudBaseTest, LocksCountAndLeaveThePauseButtonAndTheExemptedButtonsUsable)
{
    // The flags add up: 2 keeps the journal button, 4 the hint button, and 6 = 2 + 4 both. They do
    // not add up across locks: after 6 and then 0 the counter is 2 and neither is usable. A
    // release at zero leaves the counter at zero, so the lock after it gives 1.
    const std::vector<LockCase> cases{
        {"one lock", {0}, 1, true, false, false, false},
        {"two locks and one release", {0, 0, -1}, 1, true, false, false, false},
        {"two locks and two releases", {0, 0, -1, -1}, 0, true, true, true, false},
        {"a lock keeping the journal", {2}, 1, true, true, false, false},
        {"a lock keeping the hint", {4}, 1, true, false, true, false},
        {"a lock keeping both", {6}, 1, true, true, true, false},
        {"the last lock's flags decide", {6, 0}, 2, true, false, false, false},
        {"a release without a lock", {-1}, 0, true, true, true, true},
        {"a lock after a release without one", {-1, 0}, 1, true, false, false, true},
    };
    const Gui::Widget& pause = widget("pause_button");
    const Gui::Widget& journal = widget("button_journal");
    const Gui::Widget& hint = widget("hint_button");
    for (const LockCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The failed check is searched for in the log, so a line from the case before must not
        // remain.
        game_.log().clear();
        for (const int step : c.steps)
            fsm().processEvent(step < 0 ? HudEvents::LockInput::release() : HudEvents::LockInput::lock(step));
        EXPECT_EQ(hud()->getLockInput(), c.counter);
        EXPECT_EQ(gui().isInputAllowed(pause), c.pause);
        EXPECT_EQ(gui().isInputAllowed(journal), c.journal);
        EXPECT_EQ(gui().isInputAllowed(hint), c.hint);
        // Searches for the text of the check instead of demanding an empty log, as two of the
        // cases cause it on purpose.
        EXPECT_EQ(Harness::errors(game_).find("lockInput_ > 0") != std::string::npos, c.failedCheck);
        // Gives back the locks that are left so the next case starts at zero. The condition ends
        // the loop before a release without a lock could happen.
        while (hud()->getLockInput() > 0)
            fsm().processEvent(HudEvents::LockInput::release());
    }
}

TEST_F(HudBaseTest, TheEscapeThatClosesThePauseMenuIsSwallowedWhileItIsHeld)
{
    // The key goes through the root's own handlers, as a real key press does, so the guard is
    // tested on the whole way to the HUD.
    const auto escape = [&](bool down) {
        if (down)
            game_.root().onKeyDown(game_.window(), HudBase::escapeKey);
        else
            game_.root().onKeyUp(game_.window(), HudBase::escapeKey);
    };
    // Gives the HUD one frame of its own without running the rest of the game; the guard is looked
    // at again in this update.
    const auto update = [&] { hud()->dispatch(FsmEvents::Update(frame)); };

    fsm().processEvent(GameEvents::Pause(true));
    update();
    EXPECT_TRUE(hud()->isEscapeGuarded()) << "the pause menu shows";
    escape(true);
    fsm().processEvent(GameEvents::Unpause(true));
    update();
    EXPECT_TRUE(hud()->isEscapeGuarded()) << "the Escape that closed the menu is still held";
    // Released and pressed again with no update in between. The guard falls only in an update that
    // finds the key up, so this second press is still swallowed.
    escape(false);
    escape(true);
    EXPECT_EQ(takeSeen(), std::vector<std::string>{}) << "both presses were swallowed";

    // This time an update follows the release, and the guard ends.
    escape(false);
    update();
    EXPECT_FALSE(hud()->isEscapeGuarded());
    escape(true);
    EXPECT_TRUE(hud()->isEscapeGuarded())
        << "the next press reaches the HUD: it presses the pause button; " << LocationPlay::escapeBlockedBy(game_);
    // The pause menu that opens hides the HUD at once.
    EXPECT_EQ(takeSeen(), (std::vector<std::string>{"options", "hide at once"}))
        << "the button took it and asked for the pause menu";
    escape(false);
}

TEST_F(HudBaseTest, ThePauseButtonOpensTheOptionsAndGuardsEscapeOnlyWhileTheHudShows)
{
    const Point pause = middleOf(widget("pause_button"));
    // Moves the pointer and runs a frame before pressing, so that the button is already under the
    // pointer when the click arrives.
    const auto clickPause = [&] {
        game_.pushMouseMove(pause.x, pause.y);
        game_.step(frame);
        game_.pushButton(true, SDL_BUTTON_LEFT, pause.x, pause.y);
        game_.pushButton(false, SDL_BUTTON_LEFT, pause.x, pause.y);
        game_.step(frame);
    };
    // Counts one kind of line only, since the moves and clicks leave mouse lines in the list too.
    // Calling it empties the list.
    const auto countSeen = [&](const char* line) {
        const std::vector<std::string> seen = takeSeen();
        return std::count(seen.begin(), seen.end(), line);
    };

    model().setHudEnabled(false);
    clickPause();
    EXPECT_FALSE(hud()->isEscapeGuarded());
    EXPECT_EQ(countSeen("options"), 0) << "the switch hid the HUD: the click went past it";

    model().setHudEnabled(true);
    // Frames have run with the switch off, so the HUD has gone; turning the switch on does not
    // bring it back without a Show.
    fsm().processEvent(HudEvents::Show(true));
    takeSeen();
    clickPause();
    EXPECT_TRUE(hud()->isEscapeGuarded());
    EXPECT_EQ(countSeen("options"), 1);
    EXPECT_EQ(Harness::errors(game_), "");
}

TEST_F(HudBaseTest, ShowAndHideMoveTheOpenSectionsAndTheSwitchHidesOnTheNextFrame)
{
    // The update can post further events, and settling runs them, so that their lines are in the
    // list when it is checked.
    const auto update = [&] {
        hud()->dispatch(FsmEvents::Update(frame));
        settle();
    };

    // isShown() changes as soon as the event has been handled; no frame runs between the event and
    // the check, so the sliding of the sections plays no part.
    fsm().processEvent(HudEvents::Hide(false));
    settle();
    EXPECT_FALSE(hud()->isShown());
    fsm().processEvent(HudEvents::Show(true));
    settle();
    EXPECT_TRUE(hud()->isShown());
    EXPECT_EQ(takeSeen(), (std::vector<std::string>{"hide", "show at once"}));

    model().setHudEnabled(false);
    fsm().processEvent(HudEvents::Show(false));
    settle();
    EXPECT_EQ(takeSeen(), std::vector<std::string>{}) << "a show with the switch off moves nothing";
    // The HUD notices the switch in its update and hides its sections then. The second update
    // below must add nothing, as only the change counts and not the switch being off.
    update();
    EXPECT_EQ(takeSeen(), (std::vector<std::string>{"hide"})) << "the frame after the switch went off slides out";
    EXPECT_FALSE(hud()->isShown());
    update();
    EXPECT_EQ(takeSeen(), std::vector<std::string>{}) << "once";

    // Two updates give the HUD time to react to the switch wrongly, for example by showing itself
    // again. Only the Show that follows may do that.
    model().setHudEnabled(true);
    update();
    update();
    EXPECT_EQ(takeSeen(), std::vector<std::string>{}) << "the switch alone does not bring the HUD back";
    fsm().processEvent(HudEvents::Show(false));
    settle();
    EXPECT_EQ(takeSeen(), (std::vector<std::string>{"show"}));
}

TEST_F(HudBaseTest, AHudBuiltWithTheSwitchOffHidesItsSectionsBeforeTheFirstFrame)
{
    // The switch goes off before the HUD is entered again, so the new HUD never sees it change and
    // has to look at it while being built.
    model().setHudEnabled(false);
    fsm().processEvent(HudBase::EventReinit());
    settle();
    const FsmStates::HudStates::Puzzle* puzzle = active<FsmStates::HudStates::Puzzle>(game_);
    ASSERT_NE(puzzle, nullptr);
    ASSERT_NE(puzzle->getHider(), nullptr);
    // The position at the full length is the hidden end of the movement. No frame has run since
    // the HUD was entered, so the panel cannot have slid there.
    EXPECT_EQ(puzzle->getHider()->getPos(), puzzle->getHider()->getLength()) << "the open panel is hidden at once";
    EXPECT_FALSE(widget("puzzle_panel").isVisible());
}

TEST_F(HudBaseTest, AReloadedLayoutReentersTheHudWithItsSectionsAndUnlocked)
{
    // A lock is held during the reload to show that the counter does not pass over to the new HUD,
    // where nobody would release it.
    fsm().processEvent(HudEvents::LockInput::lock());
    gui().reload();
    // The reload takes effect while the game runs a frame, so nothing is checked before this step.
    game_.step(frame);
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->getLockInput(), 0);
    EXPECT_TRUE(gui().isInputAllowed(widget("button_journal")));
    // The probe had been put in by hand; its absence, with the usual section back, shows that the
    // regions were entered afresh.
    EXPECT_EQ(active<SectionProbe>(game_), nullptr) << "every region back at its default";
    EXPECT_NE(active<FsmStates::HudStates::Sides>(game_), nullptr);
    EXPECT_EQ(Harness::errors(game_), "");
}
}

namespace
{
namespace fs = std::filesystem;

// A copy of the sample data with the HUD's layout replaced, or left out when
// text is empty.
void copyDataWithHudLayout(const fs::path& folder, const std::string& text)
{
    // Copies without permission to overwrite, so the folder has to be new: a file already there
    // makes the copy throw.
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", folder / "resources", fs::copy_options::recursive);
    const fs::path layout = folder / "resources/hud/common/layout.gui";
    // Removed in both cases, so that an empty text leaves no layout behind.
    fs::remove(layout);
    if (!text.empty())
        std::ofstream(layout) << text;
}

// A layout and the lines its game must log. An empty layout stands for a file that does not exist.
struct BadLayoutCase
{
    const char* name;
    std::string layout;
    std::vector<std::string> expectedErrors;
};

TEST(HudBaseBadLayoutTest, MissingWidgetsAreReportedAndTheHudWorksOnWithoutThem)
{
    const std::vector<std::string> missingButtons{
        "FsmStates::Hud - widget \"pause_button\" not found!",
        "FsmStates::Hud - widget \"button_journal\" not found!",
        "FsmStates::Hud - widget \"hint_button\" not found!",
    };
    // Without the file, the failed load is logged first and the same three widgets are then
    // missing as well.
    std::vector<std::string> missingFile{"GuiManager::loadLayout(): load failed"};
    missingFile.insert(missingFile.end(), missingButtons.begin(), missingButtons.end());
    const std::vector<BadLayoutCase> cases{
        {"a layout without the buttons", R"(<gui><group id="hud_frame"><position x="0" y="700"/></group></gui>)",
         missingButtons},
        {"no layout file", "", missingFile},
    };
    for (const BadLayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the game and therefore destroyed after it, so the data stays in place as
        // long as the game runs.
        TemporaryFolder data;
        copyDataWithHudLayout(data.path(), c.layout);
        GameHarness game(GameHarness::Options{data.path()});
        ASSERT_NO_FATAL_FAILURE(LocationPlay::enterNewGame(game));
        Hud* hud = active<Hud>(game);
        ASSERT_NE(hud, nullptr);
        const std::string errors = Harness::errors(game);
        // Each line is searched for by itself, so the order and further errors do not matter.
        for (const std::string& line : c.expectedErrors)
            EXPECT_NE(errors.find(line), std::string::npos) << line << " in\n" << errors;

        // Locks and input go on without the buttons.
        Fini::Fsm& fsm = game.root().getFsm();
        // The flags 6 exempt the journal and hint buttons, which this layout does not have; the
        // lock must still count.
        fsm.processEvent(HudEvents::LockInput::lock(6));
        EXPECT_EQ(hud->getLockInput(), 1);
        fsm.processEvent(HudEvents::LockInput::release());
        EXPECT_EQ(hud->getLockInput(), 0);
        std::optional<CrcString> cursor;
        // With no widget at this place the event is left to others, and the cursor stays as empty
        // as it was passed in.
        EXPECT_EQ(hud->dispatch(FsmEvents::UpdateCursor(36, 734, &cursor)).kind, Fini::Result::Kind::Unhandled)
            << "no widget to be over";
        EXPECT_EQ(cursor, std::nullopt);
        EXPECT_TRUE(game.step(frame, 5));
    }
}
}
