// The journal in the running game, through its generic bases: its open/close
// cycle with the game pause it holds, reversals half-way, the requests that
// keep a shut book from being updated or drawn, input, cursor and tooltip
// over the book, its close button, the checks it logs, and the book drawn
// over the location.
#include "game/src/fsm/fsm_journal_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/journal_events.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/hud/journal_open.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/journal/journal_closed.h"
#include "game/src/spec/journal/journal_closing.h"
#include "game/src/spec/journal/journal_open.h"
#include "game/src/spec/journal/journal_opening.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"
#include "game/testing/colour_near.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_node.h"
#include "fini/state_registration.h"

#include <SDL.h>
#include <boost/ptr_container/exception.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FsmStates::Journal;
using FsmStates::JournalClosed;
using FsmStates::JournalClosing;
using FsmStates::JournalOpen;
using FsmStates::JournalOpening;
using Harness::active;
using Harness::frame;

// Beside the gameplay's regions: notes what the journal announces and
// counts the draws it finished.
class JournalRecorder
    : public Fini::DefaultState<FsmStates::Gameplay, JournalRecorder, FsmStates::Gameplay::regionCount + 1>
{
public:
    // The state machine creates the recorder, so the notes are kept in a static that tests can
    // reach without the instance. They outlive a test, which is why SetUp and the tests clear
    // them.
    static std::vector<std::string>& seen()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static int& renders()
    {
        static int count = 0;
        return count;
    }

    // An event reaches the recorder only if it is listed here, and each listed event needs a
    // matching react() below.
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<JournalRecorder, GameEvents::Pause, GameEvents::Unpause, GameplayEvents::DropInventoryItem,
                           FsmEvents::Callbacks::JournalOpening, FsmEvents::Callbacks::JournalOpened,
                           FsmEvents::Callbacks::JournalClosing, FsmEvents::Callbacks::JournalClosed,
                           FsmEvents::Callbacks::GuiButtonClick, JournalEvents::Render>(desc);
    }

    // The menu flag becomes part of the line, so an expected "Pause" also shows that the journal
    // did not ask for the menu's kind of pause.
    Fini::Result react(const GameEvents::Pause& event) { return note(event.menu ? "Pause menu" : "Pause"); }
    Fini::Result react(const GameEvents::Unpause& event) { return note(event.menu ? "Unpause menu" : "Unpause"); }
    Fini::Result react(const GameplayEvents::DropInventoryItem& event)
    {
        return note(event.immediate ? "Drop immediate" : "Drop");
    }
    Fini::Result react(const FsmEvents::Callbacks::JournalOpening&) { return note("JournalOpening"); }
    Fini::Result react(const FsmEvents::Callbacks::JournalOpened&) { return note("JournalOpened"); }
    Fini::Result react(const FsmEvents::Callbacks::JournalClosing&) { return note("JournalClosing"); }
    Fini::Result react(const FsmEvents::Callbacks::JournalClosed&) { return note("JournalClosed"); }
    Fini::Result react(const FsmEvents::Callbacks::GuiButtonClick&) { return note("GuiButtonClick"); }
    // Counted instead of noted: it comes with the drawn frames and would bury the announcements
    // that the tests compare line by line.
    Fini::Result react(const JournalEvents::Render&)
    {
        ++renders();
        return Fini::Result::unhandled();
    }

private:
    // The result is always unhandled, so the event travels on as if the recorder were not there.
    static Fini::Result note(const char* line)
    {
        seen().emplace_back(line);
        return Fini::Result::unhandled();
    }
};
// Constructed at program start, so the state is registered before a test's game is running.
const Fini::StateRegistration<JournalRecorder> journalRecorderRegistration;

// Points of the logical screen: on the book's cover (clear of the pages),
// on its close button, and beside the book.
constexpr int PageX = 105;
constexpr int PageY = 300;
constexpr int CloseX = 888;
constexpr int CloseY = 64;
constexpr int BesideX = 50;
constexpr int BesideY = 300;
// The cover's colour (tools/make-journal-book).
constexpr std::uint32_t Paper = 0x5A3A20;
// Both colours are 24-bit values, matching at(), which drops the top byte of a pixel.
constexpr std::uint32_t PagePaper = 0xEADCB8;

// A test begins and ends with the journal closed: SetUp insists on it and TearDown brings it
// about, so a test may simply stop with the book open.
class JournalTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        ASSERT_NE(active<JournalClosed>(game()), nullptr);
        // The recorder's statics and the log still hold what went before, including the previous
        // test's closing, so all three are reset.
        JournalRecorder::seen().clear();
        JournalRecorder::renders() = 0;
        game().log().clear();
    }

    void TearDown() override
    {
        // Some tests end while the book is open or fading; closing it here also makes it give its
        // pause back before the flag is checked.
        if (!active<JournalClosed>(game()))
        {
            Harness::post(game(), GameplayEvents::CloseJournal());
            EXPECT_TRUE(LocationPlay::stepUntil(game(), [] { return active<JournalClosed>(game()) != nullptr; }));
        }
        // Layouts a test added go with it.
        while (journal().getGuiManagers().size() > 1)
            journal().getGuiManagers().pop_back();
        // Checked after the closing has finished, because the pause is held until then.
        EXPECT_FALSE(Harness::gameState(game()).isPauseFlagSet()) << "every pause was given back";
        EXPECT_EQ(Harness::errors(game()), "");
    }

    static Journal& journal() { return *active<Journal>(game()); }

    // "open" and "close" post the event and step one frame. "opened" and "closed" post nothing and
    // step until that state is reached, within a limit of 20. Any other word, such as "frame",
    // just steps once.
    static void request(const char* what)
    {
        // Copied into a string so that == compares the text and not the pointers.
        const std::string action = what;
        if (action == "open")
            Harness::post(game(), GameplayEvents::OpenJournal());
        else if (action == "close")
            Harness::post(game(), GameplayEvents::CloseJournal());
        // A separate chain on purpose: "open" and "close" have posted their event above and now
        // fall through to the last branch for their single frame.
        if (action == "opened")
            ASSERT_TRUE(LocationPlay::stepUntil(
                game(), [] { return active<JournalOpen>(game()) != nullptr; }, 20));
        else if (action == "closed")
            ASSERT_TRUE(LocationPlay::stepUntil(
                game(), [] { return active<JournalClosed>(game()) != nullptr; }, 20));
        else
            game().step(frame);
    }

    // The text matches the state names used in the test tables; "none" matches no row and so fails
    // the comparison.
    static const char* currentState()
    {
        if (active<JournalClosed>(game()))
            return "closed";
        if (active<JournalOpening>(game()))
            return "opening";
        if (active<JournalOpen>(game()))
            return "open";
        if (active<JournalClosing>(game()))
            return "closing";
        return "none";
    }

    static Gui::Widget& pageWidget()
    {
        // The front layout is the book's own, since tests add theirs at the back. The widget is
        // not checked for null, so the layout must contain "cover".
        return *journal().getGuiManagers().front().getRootWidget().findWidget(CrcString("cover"), false);
    }

private:
};
// Requests and frames, what the journal announced meanwhile, and where it ended.
struct Cycle
{
    const char* name;
    // Words for request(), carried out in order.
    std::vector<const char*> actions;
    // The complete list of notes in order, so an additional announcement fails the case as much as
    // a missing one.
    std::vector<std::string> announced;
    const char* endState;
    // Expected right after the actions, before the loop closes the journal again.
    bool paused;
};

// The pause is taken on entering the opening and given back on leaving the closing. When the book
// is reopened half-way, "Unpause" therefore comes before the second "Drop immediate", and
// "JournalClosed" is absent because the closing did not reach its end.
TEST_F(JournalTest, CyclesHoldOneGamePauseFromTheOpeningToTheEndOfTheClosing)
{
    // Also the whole expectation for two requests to open: the second adds no announcement and no
    // second pause.
    const std::vector<std::string> opening = {"Drop immediate", "JournalOpening", "Pause"};
    const Cycle cycles[] = {
        {"a whole cycle",
         {"open", "opened", "close", "closed"},
         {"Drop immediate", "JournalOpening", "Pause", "JournalOpened", "JournalClosing", "JournalClosed", "Unpause"},
         "closed",
         false},
        {"closed while opening",
         {"open", "close", "closed"},
         {"Drop immediate", "JournalOpening", "Pause", "JournalClosing", "JournalClosed", "Unpause"},
         "closed",
         false},
        {"reopened while closing",
         {"open", "opened", "close", "open"},
         {"Drop immediate", "JournalOpening", "Pause", "JournalOpened", "JournalClosing", "Unpause", "Drop immediate",
          "JournalOpening", "Pause"},
         "opening",
         true},
        {"opened again while opening", {"open", "open"}, opening, "opening", true},
        {"opened again while open",
         {"open", "opened", "open"},
         {"Drop immediate", "JournalOpening", "Pause", "JournalOpened"},
         "open",
         true},
        {"closed while closed", {"close", "frame"}, {}, "closed", false},
    };
    for (const Cycle& cycle : cycles)
    {
        SCOPED_TRACE(cycle.name);
        JournalRecorder::seen().clear();
        for (const char* action : cycle.actions)
            request(action);
        EXPECT_EQ(JournalRecorder::seen(), cycle.announced);
        EXPECT_STREQ(currentState(), cycle.endState);
        // The game's pause flag and the journal's own record of holding a pause have to agree.
        EXPECT_EQ(Harness::gameState(game()).isPauseFlagSet(), cycle.paused);
        EXPECT_EQ(journal().isPaused(), cycle.paused);
        // Returns to the closed state for the next case. Where the journal is closed already, the
        // request changes nothing, as the last case shows.
        request("close");
        request("closed");
        EXPECT_FALSE(Harness::gameState(game()).isPauseFlagSet());
    }
}

// The closing pass starts from the open book that the opening pass leaves behind.
TEST_F(JournalTest, TheOpeningAndTheClosingTakeTheConfiguredTime)
{
    const float speed = active<FsmStates::Root>(game())->getSpecConfig().journal_.openCloseSpeed;
    // Progress runs from 0 to 1 at the configured speed, so a speed of 4 with a frame of 0.025
    // would take 0.25 / 0.025 = 10 frames.
    const int frames = int(std::lround(1.0f / speed / frame));
    for (const bool opening : {true, false})
    {
        SCOPED_TRACE(opening ? "opening" : "closing");
        request(opening ? "open" : "close");
        // Starts at 1 because request() has already stepped one frame.
        int stepped = 1;
        float last = journal().getOpeningProgress();
        // The bound ends the loop if the fade does not finish; the upper limit below then reports
        // it.
        while (!active<JournalOpen>(game()) && !active<JournalClosed>(game()) && stepped <= frames + 2)
        {
            const float openness = journal().getOpeningProgress();
            EXPECT_TRUE(opening ? openness >= last : openness <= last) << "the page fades one way";
            last = openness;
            game().step(frame);
            ++stepped;
        }
        // The state may change one frame later than the rounded count, but not earlier.
        EXPECT_GE(stepped, frames);
        EXPECT_LE(stepped, frames + 1);
        // Compared exactly: the progress has to land on the end value, not just come near it.
        EXPECT_EQ(journal().getOpeningProgress(), opening ? 1.0f : 0.0f);
    }
}

// The test moves a widget behind the journal's back and watches whether its scene node follows.
// The node stays put while the journal is closed and catches up once it opens.
TEST_F(JournalTest, AClosedJournalIsNeitherUpdatedNorDrawn)
{
    // A widget's move reaches its scene node only when its layout is updated.
    Gui::Widget& page = pageWidget();
    const int x = page.getX();
    const auto nodeX = [&] { return int(page.getSceneNode().getPosition().x); };

    // The starting point has to agree; otherwise an unchanged node would prove nothing afterwards.
    ASSERT_EQ(nodeX(), x) << "the closed journal's scene matches its widgets";
    page.setPosition(x + 10, page.getY());
    game().step(frame, 3);
    EXPECT_EQ(nodeX(), x) << "closed: not updated";
    EXPECT_EQ(JournalRecorder::renders(), 0) << "closed: not drawn";

    request("open");
    request("opened");
    EXPECT_EQ(nodeX(), x + 10) << "shown: updated";
    EXPECT_GT(JournalRecorder::renders(), 0) << "shown: drawn";
    // Put back while the journal is still open, as a closed one would not carry the move to the
    // scene node. TearDown removes added layouts but does not undo a moved widget.
    page.setPosition(x, page.getY());
    game().step(frame);
    EXPECT_EQ(nodeX(), x);
}

// Input at a point in one state of the journal and the answer it gets.
struct PointAnswer
{
    const char* state;
    int x;
    int y;
    // Whether the state's reaction reports the event as handled, which keeps it from going
    // further.
    bool handled;
};

// The open book keeps every mouse event; while it fades only those over it.
TEST_F(JournalTest, InputOverTheFadingBookStopsThereAndTheOpenBookKeepsAll)
{
    // The rows follow the order of a cycle, so the loop can move the one journal forward from
    // opening to open to closing.
    const PointAnswer answers[] = {
        {"opening", PageX, PageY, true},      {"opening", BesideX, BesideY, false}, {"open", PageX, PageY, true},
        {"open", CloseX, CloseY, true},       {"open", BesideX, BesideY, true},     {"closing", PageX, PageY, true},
        {"closing", BesideX, BesideY, false},
    };
    // Calls the active state's reaction directly, so the answer is that state's alone. A closed
    // journal gives no value, which equals neither true nor false and fails the row.
    const auto answer = [](const FsmEvents::MouseEvent& event) -> std::optional<bool> {
        if (auto* opening = active<JournalOpening>(game()))
            return opening->react(event).kind == Fini::Result::Kind::Handled;
        if (auto* open = active<JournalOpen>(game()))
            return open->react(event).kind == Fini::Result::Kind::Handled;
        if (auto* closing = active<JournalClosing>(game()))
            return closing->react(event).kind == Fini::Result::Kind::Handled;
        return std::nullopt;
    };
    for (const PointAnswer& expected : answers)
    {
        SCOPED_TRACE(std::string(expected.state) + " at " + std::to_string(expected.x) + "," +
                     std::to_string(expected.y));
        const std::string state = expected.state;
        // A request is made only when the state has to change. It steps a frame, and repeating it
        // for each row would move the fade on between two points of the same state.
        if (state == "opening" && !active<JournalOpening>(game()))
            request("open");
        else if (state == "open" && !active<JournalOpen>(game()))
            request("opened");
        else if (state == "closing" && !active<JournalClosing>(game()))
            request("close");
        // Stops here if the state was not reached, since the answer would then belong to another
        // state.
        ASSERT_STREQ(currentState(), expected.state);
        EXPECT_EQ(answer(FsmEvents::MouseEvent(FsmEvents::MouseEvent::Move, expected.x, expected.y)), expected.handled);
    }
}

// Over the book the open state answers for everything beneath it. Beside it the event goes on
// unhandled and the values it points to are left alone.
TEST_F(JournalTest, TheOpenJournalAnswersCursorAndTooltipOverItsWidgetsOnly)
{
    request("open");
    request("opened");
    JournalOpen& open = *active<JournalOpen>(game());
    for (const bool over : {true, false})
    {
        SCOPED_TRACE(over ? "over the page" : "beside it");
        const int x = over ? PageX : BesideX;
        const int y = over ? PageY : BesideY;
        // Filled with recognisable values first, so that an untouched answer can be told from one
        // that was set to empty.
        std::optional<CrcString> cursor = CrcString("before");
        std::optional<CrcString> tooltip = CrcString("before");
        std::string text = "some text";
        EXPECT_EQ(open.react(FsmEvents::UpdateCursor(x, y, &cursor)).kind == Fini::Result::Kind::Handled, over);
        EXPECT_EQ(open.react(FsmEvents::UpdateCursorTooltip(x, y, &tooltip, &text)).kind == Fini::Result::Kind::Handled,
                  over);
        EXPECT_EQ(cursor, CrcString(over ? JournalOpen::idleCursor : "before"));
        // Over the page the tooltip is actively cleared, so one offered earlier does not stay up,
        // while the text takes the journal's owner name.
        EXPECT_EQ(tooltip, over ? std::nullopt : std::optional<CrcString>(CrcString("before")));
        EXPECT_EQ(text, over ? JournalOpen::ownerName : "some text");
    }
    EXPECT_NE(open.react(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, 'A')).kind,
              Fini::Result::Kind::Handled)
        << "a key no layout uses goes on";
}

TEST_F(JournalTest, AClickOnTheCloseButtonClosesTheJournal)
{
    request("open");
    request("opened");
    // Emptied after the opening, so that the list below holds just what the click causes.
    JournalRecorder::seen().clear();
    // The pointer is moved and a frame stepped before the press, so the button has seen the cursor
    // arrive when the click comes.
    game().pushMouseMove(CloseX, CloseY);
    game().step(frame);
    game().pushButton(true, SDL_BUTTON_LEFT, CloseX, CloseY);
    game().pushButton(false, SDL_BUTTON_LEFT, CloseX, CloseY);
    game().step(frame);
    // The closing starts in the same frame as the click.
    EXPECT_STREQ(currentState(), "closing");
    request("closed");
    // There is no second "Pause" or "Drop immediate": closing merely gives back what the opening
    // took.
    EXPECT_EQ(JournalRecorder::seen(),
              (std::vector<std::string>{"GuiButtonClick", "JournalClosing", "JournalClosed", "Unpause"}));

    // The button's reaction went with the open state: a click on the closed
    // journal's button asks nothing.
    game().pushButton(true, SDL_BUTTON_LEFT, CloseX, CloseY);
    game().pushButton(false, SDL_BUTTON_LEFT, CloseX, CloseY);
    game().step(frame, 2);
    EXPECT_STREQ(currentState(), "closed");
    // The game lives on after this test, so the cursor is taken off the button.
    game().pushMouseMove(BesideX, BesideY);
    game().step(frame);
}

TEST_F(JournalTest, TheCloseButtonOfALayoutAboveClosesTheJournal)
{
    // A second page above the first, its close button moved onto the first page.
    journal().addGuiManager(FsmStates::loadLayoutAtOnce(Journal::layout));
    // Added while the journal is closed, before the open state attaches its button callbacks.
    // TearDown removes the layout again.
    Gui::GuiManager& upper = journal().getGuiManagers().back();
    Gui::Widget* button = upper.getRootWidget().findWidget(CrcString(JournalOpen::closeButton), false);
    ASSERT_NE(button, nullptr);
    // Places the button away from the first layout's one, so the click at (880, 540), 20 to the
    // right and 20 down from this position, cannot be answered by the lower button.
    button->setPosition(860, 520);
    // An update with no time passing carries the new position to the scene, which a closed journal
    // does not do by itself.
    upper.update(0.0f);

    request("open");
    request("opened");
    JournalRecorder::seen().clear();
    game().pushMouseMove(880, 540);
    game().step(frame);
    game().pushButton(true, SDL_BUTTON_LEFT, 880, 540);
    game().pushButton(false, SDL_BUTTON_LEFT, 880, 540);
    game().step(frame);
    EXPECT_STREQ(currentState(), "closing");
    request("closed");
    // One "JournalClosing" although two layouts have a close button: the click is answered once.
    EXPECT_EQ(JournalRecorder::seen(),
              (std::vector<std::string>{"GuiButtonClick", "JournalClosing", "JournalClosed", "Unpause"}));
    game().pushMouseMove(BesideX, BesideY);
    game().step(frame);
}

// A failed check is logged and the call returns, so the test can go on to see that drawing still
// works.
TEST_F(JournalTest, MisuseLogsItsCheckAndTheJournalWorksOn)
{
    request("open");
    request("opened");
    const struct
    {
        const char* what;
        std::function<void()> misuse;
        // Part of the failed condition as the log records it, which ties the entry to the intended
        // check.
        const char* check;
    } cases[] = {
        {"an update request outside an update",
         [] { game().root().getFsm().processEvent(JournalEvents::RequestUpdate()); }, "requestDiscarded_"},
        {"a render request outside a draw", [] { game().root().getFsm().processEvent(JournalEvents::RequestRender()); },
         "requestDiscarded_"},
        {"the close button attached twice", [] { active<JournalOpen>(game())->attachGuiCallbacks(); },
         "!callbacksAttached_"},
    };
    for (const auto& misuse : cases)
    {
        SCOPED_TRACE(misuse.what);
        // Emptied before each misuse, so a check found afterwards was caused by this one.
        game().log().clear();
        misuse.misuse();
        EXPECT_TRUE(game().log().hasFailedCheck(misuse.check));
    }
    // The provoked failures are removed, since the end of this test and TearDown both expect no
    // errors.
    game().log().clear();
    JournalRecorder::renders() = 0;
    game().step(frame);
    EXPECT_GT(JournalRecorder::renders(), 0) << "the journal is still drawn";

    try
    {
        // The layouts are held in a Boost pointer container, which refuses null by throwing
        // bad_pointer. The next line is reached only if nothing was thrown.
        journal().addGuiManager(nullptr);
        ADD_FAILURE() << "a null layout was taken";
    }
    catch (const boost::bad_pointer& refused)
    {
        EXPECT_STREQ(refused.what(), "Null pointer in 'push_back()'");
    }
    // The refused layout leaves no entry behind; the book's own is still the only one.
    EXPECT_EQ(journal().getGuiManagers().size(), 1u);
    EXPECT_EQ(Harness::errors(game()), "");
}

using Harness::colourNear;

// Points are given on the logical 1024 by 768 screen and scaled to the captured picture: in one
// 2048 wide, x 105 reads column 210. Multiplying before dividing keeps the integer arithmetic from
// losing the fraction too early.
std::uint32_t at(const GameHarness::Frame& picture, int x, int y)
{
    return picture.pixel(std::uint32_t(x) * picture.width / 1024, std::uint32_t(y) * picture.height / 768) & 0xffffffu;
}

TEST_F(JournalTest, ThePageIsDrawnOverTheLocationAndFadesIn)
{
    // The cursor away from the points read.
    game().pushMouseMove(BesideX, 640);
    game().step(frame);
    const GameHarness::Frame closed = game().captureFrame(frame);
    // Makes sure the location does not have the cover's colour at this point by itself, or the
    // later match would show nothing.
    EXPECT_FALSE(colourNear(at(closed, PageX, PageY), Paper)) << "closed: the location shows";

    request("open");
    // Captured right after the request, while the book is still fading in; the next request then
    // lets the fade finish.
    const GameHarness::Frame fading = game().captureFrame(frame);
    request("opened");
    const GameHarness::Frame open = game().captureFrame(frame);
    EXPECT_TRUE(colourNear(at(open, PageX, PageY), Paper));
    EXPECT_TRUE(colourNear(at(open, CloseX - 30, CloseY), PagePaper)) << "beside the close button";
    EXPECT_FALSE(colourNear(at(open, CloseX, CloseY), PagePaper)) << "the close button";
    // Compared exactly and not by nearness: the book must leave the picture beside it unchanged.
    EXPECT_EQ(at(open, BesideX, BesideY), at(closed, BesideX, BesideY)) << "beside the page: the location";

    // Has to differ from both ends, which rules out a page that appears at once as well as one
    // that is not drawn until the end.
    const std::uint32_t half = at(fading, PageX, PageY);
    EXPECT_FALSE(colourNear(half, Paper)) << "half-way: not yet the paper";
    EXPECT_FALSE(colourNear(half, at(closed, PageX, PageY))) << "half-way: no longer the location";
}

// The whole path from the player's side: the HUD button asks for the journal, and the book's own
// button ends it, with the pause lasting from one to the other.
TEST_F(JournalTest, TheHudJournalButtonOpensTheJournalWhileTheGameWaitsAndItsCloseButtonClosesIt)
{
    const FsmStates::Hud* hud = active<FsmStates::Hud>(game());
    ASSERT_NE(hud, nullptr);
    const Gui::Widget* button = hud->getGui().getRootWidget().findWidget(CrcString("button_journal"), false);
    ASSERT_NE(button, nullptr) << "the HUD's journal button";
    // As a script brings the button into play.
    Harness::post(game(), HudEvents::ShowJournal(true));
    game().step(frame);
    // This is the HUD's state, not the journal's of the same name; the book itself is still closed
    // here. Without this state the button would not be ready for the click.
    ASSERT_NE(active<FsmStates::HudStates::JournalOpen>(game()), nullptr);

    Harness::click(game(), *button);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return active<JournalOpen>(game()) != nullptr; }, 20));
    EXPECT_TRUE(Harness::gameState(game()).isPaused());
    EXPECT_TRUE(Harness::gameState(game()).isPauseFlagSet());

    // Asked for once the book is open, and checked before it is dereferenced for the click.
    const Gui::Widget* close = journal().getCloseButton();
    ASSERT_NE(close, nullptr);
    Harness::click(game(), *close);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return active<JournalClosed>(game()) != nullptr; }, 20));
    EXPECT_FALSE(Harness::gameState(game()).isPaused());
    // The button's own click sound is the HUD's business.
    std::vector<std::string> journalLines;
    // Drops the click lines of both buttons, so that the rest can be compared with one plain open
    // and close cycle.
    for (const std::string& line : JournalRecorder::seen())
        if (line != "GuiButtonClick")
            journalLines.push_back(line);
    EXPECT_EQ(journalLines, (std::vector<std::string>{"Drop immediate", "JournalOpening", "Pause", "JournalOpened",
                                                      "JournalClosing", "JournalClosed", "Unpause"}));
}
}
