// The inset frame over the sample yard's well in the running game: when it
// takes input, which presses and releases leave the inset, its close button,
// and its answers to the cursor and tooltip queries.
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/inset_frame.h"
#include "game/src/fsm/location/inset_no_frame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/tests/gameplay_probes.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/tutorial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace InsetFrameTesting
{
using FsmStates::LocationStates::Empty;
using FsmStates::LocationStates::Explore;
using FsmStates::LocationStates::InsetFrame;
using FsmStates::LocationStates::InsetNoFrame;
using LocationPlay::active;
using LocationPlay::EventProbe;
using LocationPlay::stepUntil;
using Mouse = FsmEvents::MouseEvent;

struct Point
{
    int x;
    int y;
};

// The well's inset lies at (312, 184) to (712, 584); its frame puts the close
// button at (364, 4) in it, 32 pixels square.
constexpr Point insidePicture{412, 334};
// Left of and above the inset: the differences to its corner are negative.
constexpr Point aboveLeft{100, 100};
// Only x is out of range here: 800 lies past the right edge at 712, while y 300 is within 184 to
// 584.
constexpr Point rightOfPicture{800, 300};
// Inset corner, plus the button's offset, plus half its 32 pixels: (692, 204). This lies within
// the inset's rectangle, so a click here leaves because of the button, not because it is outside.
constexpr Point closeButton{312 + 364 + 16, 184 + 4 + 16};

// Each test gets a game of its own, already in the yard. The events seen and the refused queries
// are static and outlive it, so the fixture has to clear them itself.
class InsetFrameTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Refusals are shared by the tests. They are cleared before and after each one, so an
        // "exit" refused by a test that stopped early doesn't keep the next test in its inset.
        GameplayTest::Recorder::refusedQueries().clear();
        LocationPlay::enterNewGame(game_);
        game_.log().clear();
    }

    void TearDown() override { GameplayTest::Recorder::refusedQueries().clear(); }

    // Hands the event to the root state machine directly, so its effect can be checked without
    // stepping the game.
    void request(const Fini::Event& event) { game_.root().getFsm().processEvent(event); }
    void mouse(int kind, Point at) { request(Mouse(kind, at.x, at.y)); }
    void click(Point at)
    {
        mouse(Mouse::LeftPress, at);
        mouse(Mouse::LeftRelease, at);
    }
    // Usable only while the location is active, since the pointers on the way are not checked.
    Gamecore::Section& well() { return *LocationPlay::location(game_).getLocation()->getSection("well"); }
    // Counts since the list was last cleared, which openWell does as its final step.
    std::size_t exits() const
    {
        const auto& seen = EventProbe::seen();
        return static_cast<std::size_t>(std::count(seen.begin(), seen.end(), "ExitCurrentSection"));
    }
    // Needs an active frame, from openWell or from a CreateInsetFrame event; without one this
    // dereferences null.
    InsetFrame& frame() { return *active<InsetFrame>(game_); }

    // Asks for the well and steps until its transit is over.
    ::testing::AssertionResult openWell()
    {
        // The section has to be loaded before it is asked for. Waiting here also keeps a loading
        // failure apart from a transit that doesn't finish.
        if (!stepUntil(game_, [&] { return well().isLoaded(); }))
            return ::testing::AssertionFailure() << "the well did not load";
        request(LocationEvents::GotoSection("well", false, false));
        // The frame alone is not enough: it exists before it takes input. Waiting for Explore and
        // the enabled flag as well means that a following click is not lost.
        if (!stepUntil(game_, [&] {
                const InsetFrame* shown = active<InsetFrame>(game_);
                return active<Explore>(game_) && shown && shown->isInputEnabled();
            }))
            return ::testing::AssertionFailure() << "the well's frame did not take input";
        // The frame places its widgets on its first update.
        game_.step(LocationPlay::frame);
        // Drops the events of the transit, so exits() starts from zero for whatever the test does
        // next.
        EventProbe::seen().clear();
        return ::testing::AssertionSuccess();
    }

    // Input enabled, no tutorial step, leaving allowed.
    void ungate()
    {
        // Undoes each of the three gates, whichever was set, so a case starts from the same open
        // frame as the one before it.
        request(LocationEvents::SetInsetInputEnabled(true));
        LocationPlay::gameState(game_).getModel().getTutorial().resetActive();
        GameplayTest::Recorder::refusedQueries().clear();
    }

    ::testing::AssertionResult backInTheYard()
    {
        // Both states are needed: Empty shows that the inset's section is gone, InsetNoFrame that
        // its frame went with it.
        if (stepUntil(
                game_, [&] { return active<Empty>(game_) && active<InsetNoFrame>(game_); }, 60))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the yard did not come back without a frame";
    }

    GameHarness game_;
};

TEST_F(InsetFrameTest, OnlyAPressAndAReleaseBothOutsideThePictureOrTheCloseButtonLeaveTheInset)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, Point>> input;
        bool leaves;
    };
    // Cases that stay share one open well, so a press left over from one could complete a click in
    // the next. The lone release outside comes after such cases and must still do nothing.
    const Case cases[] = {
        {"press and release above and left of the inset",
         {{Mouse::LeftPress, aboveLeft}, {Mouse::LeftRelease, aboveLeft}},
         true},
        {"press and release right of the picture",
         {{Mouse::LeftPress, rightOfPicture}, {Mouse::LeftRelease, rightOfPicture}},
         true},
        {"press inside, release outside", {{Mouse::LeftPress, insidePicture}, {Mouse::LeftRelease, aboveLeft}}, false},
        {"press outside, release inside", {{Mouse::LeftPress, aboveLeft}, {Mouse::LeftRelease, insidePicture}}, false},
        {"a release inside forgets the press outside",
         {{Mouse::LeftPress, aboveLeft}, {Mouse::LeftRelease, insidePicture}, {Mouse::LeftRelease, aboveLeft}},
         false},
        {"a release outside alone", {{Mouse::LeftRelease, aboveLeft}}, false},
        {"the close button", {{Mouse::LeftPress, closeButton}, {Mouse::LeftRelease, closeButton}}, true},
    };
    ASSERT_TRUE(openWell());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& [kind, at] : c.input)
            mouse(kind, at);
        // A case that stays adds no exit and one that leaves reopens the well, which clears the
        // list. The count is therefore this case's own.
        EXPECT_EQ(exits(), c.leaves ? 1u : 0u);
        if (!c.leaves)
        {
            // The press must be forgotten even though the inset stays, whether the release fell
            // inside or there had been no press at all.
            EXPECT_FALSE(frame().isPressedOutside());
            EXPECT_NE(active<Explore>(game_), nullptr) << "the well stays";
            continue;
        }
        // The well is closed completely before it is opened again; otherwise openWell could find
        // the old frame still active.
        ASSERT_TRUE(backInTheYard());
        ASSERT_TRUE(openWell());
    }
    EXPECT_EQ(LocationPlay::errors(game_), "");
}

TEST_F(InsetFrameTest, ANewFrameTakesNoInputUntilEnabledAndASecondRequestIsIgnored)
{
    // Asked for over the yard's main view, as a section change asks for it.
    request(LocationEvents::CreateInsetFrame("/scenes/yard/well_inset.gui", 312, 184, 712, 584));
    ASSERT_NE(active<InsetFrame>(game_), nullptr);
    // A new frame starts with its input off, until SetInsetInputEnabled turns it on.
    EXPECT_FALSE(frame().isInputEnabled());
    // The first update places the widgets. Without it the click could miss the close button and
    // the test would pass for the wrong reason.
    game_.step(LocationPlay::frame);
    EventProbe::seen().clear();
    click(closeButton);
    EXPECT_EQ(exits(), 0u) << "the close button waits for the transit's go";

    // The address is kept to show that the second request builds no new interface. Its rectangle
    // also differs, so the position 312, 184 checked below can come only from the first request.
    const Gui::GuiManager* gui = &frame().getGui();
    request(LocationEvents::CreateInsetFrame("/scenes/yard/no_such.gui", 0, 0, 10, 10));
    EXPECT_EQ(&frame().getGui(), gui);
    EXPECT_EQ(frame().getGui().getRootWidget().getX(), 312);
    EXPECT_EQ(frame().getGui().getRootWidget().getY(), 184);

    // The frame goes while the event is handled; no step is needed before the next check.
    request(LocationEvents::DestroyInsetFrame());
    EXPECT_NE(active<InsetNoFrame>(game_), nullptr);
    // Also shows that the second request was dropped before its layout was opened: that name would
    // otherwise have left an error.
    EXPECT_EQ(LocationPlay::errors(game_), "");
}

// What the frame answers while its input is gated in one way or another.
TEST_F(InsetFrameTest, TheEnableFlagATutorialAndTheExitQueryGateTheFramesInput)
{
    struct Case
    {
        const char* name;
        // Receives the fixture, because the lambdas capture nothing and need its helpers and its
        // game.
        std::function<void(InsetFrameTest&)> gate;
        // Mouse and cursor go together, but the tooltip has an expectation of its own: a refused
        // exit stops the first two while the frame still answers for the tooltip.
        bool mouseAndCursor;
        bool tooltip;
    };
    // The open case has to stay last. Its click leaves the inset, and a further pass would find no
    // frame to ask.
    const Case cases[] = {
        {"input disabled", [](InsetFrameTest& t) { t.request(LocationEvents::SetInsetInputEnabled(false)); }, false,
         false},
        {"a tutorial step shows",
         [](InsetFrameTest& t) {
             LocationPlay::gameState(t.game_).getModel().getTutorial().activate(10, 10, CrcString("step"), std::nullopt,
                                                                                std::nullopt, false);
         },
         false, false},
        {"the gameplay keeps the player here",
         [](InsetFrameTest&) { GameplayTest::Recorder::refusedQueries().insert("exit"); }, false, true},
        {"nothing in the way", [](InsetFrameTest&) {}, true, true},
    };
    ASSERT_TRUE(openWell());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reset comes first and the gate second; the other way round, the gate would be wiped
        // before anything is checked.
        ungate();
        c.gate(*this);
        InsetFrame& shown = frame();

        // Starts empty, so "idle" can come only from the frame. When gated, the event stays
        // unhandled and the value is not "idle".
        std::optional<CrcString> cursor;
        const auto cursorResult = shown.dispatch(FsmEvents::UpdateCursor(aboveLeft.x, aboveLeft.y, &cursor)).kind;
        EXPECT_EQ(cursorResult == Fini::Result::Kind::Handled, c.mouseAndCursor);
        EXPECT_EQ(cursor == std::optional<CrcString>(CrcString("idle")), c.mouseAndCursor);

        // Both outputs start with leftovers: the frame has to clear the tooltip and write its own
        // name as the owner, not just report the event as handled.
        std::optional<CrcString> tooltip = CrcString("left over");
        std::string owner = "left over";
        const auto tooltipResult =
            shown.dispatch(FsmEvents::UpdateCursorTooltip(closeButton.x, closeButton.y, &tooltip, &owner)).kind;
        EXPECT_EQ(tooltipResult == Fini::Result::Kind::Handled, c.tooltip);
        if (c.tooltip)
        {
            EXPECT_EQ(owner, InsetFrame::tooltipOwner);
            EXPECT_EQ(tooltip, std::nullopt) << "no tooltip over the frame";
        }

        // A full click outside the picture, which leaves when nothing is in the way. The list is
        // not cleared between cases, but the gated ones add nothing to it.
        click(aboveLeft);
        EXPECT_EQ(exits(), c.mouseAndCursor ? 1u : 0u);
    }
    EXPECT_TRUE(backInTheYard());
}

TEST_F(InsetFrameTest, OverThePictureTheFrameLeavesCursorAndTooltipToTheStatesBelow)
{
    ASSERT_TRUE(openWell());
    EXPECT_FALSE(frame().isOutside(insidePicture.x, insidePicture.y));
    EXPECT_TRUE(frame().isOutside(aboveLeft.x, aboveLeft.y));
    EXPECT_TRUE(frame().isOutside(rightOfPicture.x, rightOfPicture.y));

    std::optional<CrcString> cursor;
    // Sent straight to the frame, so the result is its own and not that of a state below.
    // Unhandled is what lets the event travel on to the inset's objects.
    EXPECT_EQ(frame().dispatch(FsmEvents::UpdateCursor(insidePicture.x, insidePicture.y, &cursor)).kind,
              Fini::Result::Kind::Unhandled);
    std::optional<CrcString> owner;
    std::string text;
    EXPECT_EQ(frame().dispatch(FsmEvents::UpdateCursorTooltip(insidePicture.x, insidePicture.y, &owner, &text)).kind,
              Fini::Result::Kind::Unhandled);
    // An unhandled query must also leave its outputs alone, or the state that answers next would
    // start from wrong values.
    EXPECT_FALSE(owner);
    EXPECT_EQ(LocationPlay::errors(game_), "");
}
}
