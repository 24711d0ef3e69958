// The HUD section framework in the running game, on small sections of its own
// beside the real ones: exclusive and independent opening and closing, the
// hider's hooks, showing and hiding all open sections, and requests that
// arrive before a section's layout is bound.
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/hud/tests/fake_sections.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/gui/gui_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace FakeSections;
using LocationPlay::active;
using Hooks = std::vector<std::string>;

// The tests share one running game, so SetUp brings A, B and C back to a known state instead of
// building them. The fake sections record each hook call by name, and most checks compare that
// record, so stray hooks must be cleared before the step under test.
class SectionFrameworkTest : public LocationPlay::GameSuite
{
protected:
    // Every test starts with A open and shown, B and C closed and hidden.
    void SetUp() override
    {
        ASSERT_NE(active<FsmStates::Hud>(game()), nullptr);
        // This answer is static and outlives the open state, so a false left by an earlier test
        // has to be undone here.
        OpenC::showAnswer() = true;
        post(Hide<'B'>(true));
        post(Hide<'C'>(true));
        post(Show<'A'>(true));
        settle();
        ASSERT_NE(active<OpenA>(game()), nullptr);
        ASSERT_NE(active<ClosedB>(game()), nullptr);
        ASSERT_NE(active<ClosedC>(game()), nullptr);
        // A can be open with its hider at the hidden end after an earlier test, so the hider is
        // sent to the shown end directly rather than trusting the Show event to move it.
        section<SectionA>().animate(true, true);
        settle();
        ASSERT_EQ(position<SectionA>(), 0.0f);
        // The moves above have recorded hooks of their own; a test must see only what it causes
        // itself.
        hooks().clear();
        game().log().clear();
    }

    // Any error still in the log fails the test, so a test that provokes one on purpose has to
    // count it and clear the log before it ends.
    void TearDown() override { EXPECT_EQ(Harness::errors(game()), ""); }

    // Queues the event for the next step, which lets several events meet in one frame; process
    // handles its event before it returns.
    template <class E>
    static void post(const E& event)
    {
        game().root().getFsm().postEvent(event);
    }
    template <class E>
    static void process(const E& event)
    {
        game().root().getFsm().processEvent(event);
    }
    // Long enough for every hider to come to rest and its end to be told.
    static void settle() { game().step(LocationPlay::frame, 14); }
    // The result is dereferenced unchecked, so S must be active. SectionA is found whether A is
    // open or closed, which lets a test read the hider of a closed section.
    template <class S>
    static S& section()
    {
        return *active<S>(game());
    }
    // The position is 0 when fully shown, hiderLength when fully hidden and something between
    // while moving.
    template <class S>
    static float position()
    {
        return section<S>().getHider()->getPos();
    }
};

struct AnimateCase
{
    const char* name;
    bool startHidden;
    bool show;
    bool immediate;
    // Recorded inside the animate call itself, before any frame has run.
    Hooks atOnce;
    // Once the hider has come to rest.
    Hooks later;
};

TEST_F(SectionFrameworkTest, TheHiderHooksFollowWhereAShowOrHideStartsAndWhetherItJumps)
{
    // A "started" hook needs a gradual move that begins at the opposite end. A gradual move to the
    // end already reached is silent, while an immediate one still reports both the jump and the
    // arrival.
    const AnimateCase cases[] = {
        {"show while shown", false, true, false, {}, {}},
        {"immediate show while shown", false, true, true, {"A animate show at once"}, {"A shown"}},
        {"hide while shown", false, false, false, {"A hide started", "A animate hide"}, {"A hidden"}},
        {"immediate hide while shown", false, false, true, {"A animate hide at once"}, {"A hidden"}},
        {"show while hidden", true, true, false, {"A show started", "A animate show"}, {"A shown"}},
        {"hide while hidden", true, false, false, {}, {}},
        {"immediate show while hidden", true, true, true, {"A animate show at once"}, {"A shown"}},
    };
    for (const AnimateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The jump to the starting end must finish and its hooks be dropped, or its arrival would
        // be counted with the call under test.
        section<SectionA>().animate(!c.startHidden, true);
        settle();
        hooks().clear();

        section<SectionA>().animate(c.show, c.immediate);
        EXPECT_EQ(hooksOf('A'), c.atOnce);
        hooks().clear();
        settle();
        EXPECT_EQ(hooksOf('A'), c.later);
        // The end position depends on the requested direction alone, also in the silent rows:
        // hiding while hidden stays at hiderLength.
        EXPECT_EQ(position<SectionA>(), c.show ? 0.0f : hiderLength);
    }
}

TEST_F(SectionFrameworkTest, AShowTurnsARunningHideAroundWhereItStands)
{
    section<SectionA>().animate(false, false);
    game().step(LocationPlay::frame, 3);
    const float reached = position<SectionA>();
    // The turn has to happen strictly between the ends. If the hider's speed or length changes so
    // that three steps reach an end, these two lines fail before the hook check can mislead.
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, hiderLength);
    hooks().clear();

    section<SectionA>().animate(true, false);
    EXPECT_EQ(hooksOf('A'), Hooks{"A animate show"}) << "started neither hidden nor shown";
    EXPECT_TRUE(section<SectionA>().isShowing());
    EXPECT_FALSE(section<SectionA>().isHiding());
    settle();
    EXPECT_EQ(hooksOf('A'), (Hooks{"A animate show", "A shown"})) << "the hide never ended";
}

TEST_F(SectionFrameworkTest, AHideTurnedAroundInItsOwnFrameEndsShown)
{
    for (const bool startHidden : {false, true})
    {
        SCOPED_TRACE(startHidden ? "from hidden" : "from shown");
        section<SectionA>().animate(!startHidden, true);
        settle();
        hooks().clear();

        // No step runs between the two calls, so the first move is cancelled before it has
        // travelled. With startHidden false, A is asked to hide and then to show, and must finish
        // at 0 with "A shown" as its last hook; with true, the reverse.
        section<SectionA>().animate(startHidden, false);
        section<SectionA>().animate(!startHidden, false);
        settle();
        EXPECT_FALSE(section<SectionA>().isHiding());
        EXPECT_FALSE(section<SectionA>().isShowing());
        EXPECT_EQ(hooksOf('A').back(), startHidden ? "A hidden" : "A shown") << "the cancelled move stayed pending";
        EXPECT_EQ(position<SectionA>(), startHidden ? hiderLength : 0.0f);
    }
}

TEST_F(SectionFrameworkTest, AnExclusiveSectionClosesTheOpenOneAndAnIndependentOneLeavesItAlone)
{
    process(Show<'B'>(false));
    settle();
    EXPECT_NE(active<ClosedA>(game()), nullptr);
    EXPECT_NE(active<OpenB>(game()), nullptr);
    // hooksOf filters by section, so the order within A and within B is checked, but not how the
    // two interleave.
    EXPECT_EQ(hooksOf('A'), (Hooks{"A close", "A hide started", "A animate hide", "A hidden"}));
    EXPECT_EQ(hooksOf('B'), (Hooks{"B show started", "B animate show", "B opened", "B shown"}));
    EXPECT_EQ(position<SectionA>(), hiderLength) << "the hide ran on under the closed state";

    hooks().clear();
    process(Show<'C'>(false));
    settle();
    EXPECT_NE(active<OpenB>(game()), nullptr) << "an independent section closes nothing";
    EXPECT_NE(active<OpenC>(game()), nullptr);
    EXPECT_EQ(hooksOf('B'), Hooks{});
    EXPECT_EQ(position<SectionC>(), 0.0f);
}

TEST_F(SectionFrameworkTest, OfTwoExclusiveShowsInOneFrameTheLaterStaysOpen)
{
    // A is closed first so that both shows below really open a section.
    process(Hide<'A'>(true));
    settle();
    hooks().clear();

    // Both shows are queued for the same step, so B's opening closes A before A has begun to move.
    post(Show<'A'>(false));
    post(Show<'B'>(false));
    settle();
    EXPECT_NE(active<ClosedA>(game()), nullptr);
    EXPECT_NE(active<OpenB>(game()), nullptr);
    // The hide that comes with closing starts at the hidden end, where a gradual hide is silent,
    // so the close is all that A reports.
    EXPECT_EQ(hooksOf('A'), Hooks{"A close"}) << "A opened and was closed before its first show";
    EXPECT_EQ(position<SectionA>(), hiderLength);
    EXPECT_EQ(position<SectionB>(), 0.0f);
}

TEST_F(SectionFrameworkTest, TheShowOfAnOpenExclusiveSectionClosesNothing)
{
    process(Show<'A'>(false));
    settle();
    EXPECT_NE(active<OpenA>(game()), nullptr) << "no close-all went out, or A would have closed";
    // The whole record is compared, not just A's part, so B and C must have stayed quiet too.
    EXPECT_EQ(hooks(), Hooks{});
}

TEST_F(SectionFrameworkTest, ClosingByTheCloseAllRequestRunsTheSameStepsAsTheOwnHide)
{
    struct CloseCase
    {
        const char* name;
        std::function<void()> close;
    };
    const CloseCase cases[] = {
        {"own hide", [] { process(Hide<'A'>(false)); }},
        {"close-all", [] { process(HudEvents::HideAllExclusiveSections(false)); }},
    };
    for (const CloseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous case leaves A closed, so each round opens it again before closing it.
        process(Show<'A'>(true));
        settle();
        hooks().clear();
        c.close();
        settle();
        EXPECT_NE(active<ClosedA>(game()), nullptr);
        EXPECT_EQ(hooksOf('A'), (Hooks{"A close", "A hide started", "A animate hide", "A hidden"}));
    }
}

TEST_F(SectionFrameworkTest, HidingAllMovesOnlyOpenSectionsAndShowingAllBringsBackThoseThatWantToShow)
{
    // C is independent, so A stays open beside it and the hide-all below has two open sections to
    // move.
    process(Show<'C'>(true));
    settle();
    ASSERT_EQ(position<SectionC>(), 0.0f);
    hooks().clear();

    process(HudEvents::HideAllOpenSections(false));
    settle();
    EXPECT_EQ(position<SectionA>(), hiderLength);
    EXPECT_EQ(position<SectionC>(), hiderLength);
    EXPECT_NE(active<OpenA>(game()), nullptr) << "hidden, but still open";
    EXPECT_NE(active<OpenC>(game()), nullptr);
    EXPECT_EQ(hooksOf('B'), Hooks{}) << "closed: not reacting";

    // From here C's open state refuses to be shown, so the show-all moves A from hiderLength back
    // to 0 and leaves C where it is.
    OpenC::showAnswer() = false;
    process(HudEvents::ShowAllOpenSections(false));
    settle();
    EXPECT_EQ(position<SectionA>(), 0.0f);
    EXPECT_EQ(position<SectionC>(), hiderLength) << "its open state does not want to show";
    EXPECT_EQ(position<SectionB>(), hiderLength) << "closed sections stay hidden";
}

TEST_F(SectionFrameworkTest, ASectionOpenedUnderAHiddenHudShowsUnlessItsOpenStateSaysNo)
{
    process(HudEvents::HideAllOpenSections(true));
    settle();
    ASSERT_EQ(position<SectionA>(), hiderLength);

    OpenC::showAnswer() = false;
    // The earlier hide-all does not hold back sections opened after it: B travels to 0. C opens as
    // well, but its refusal stops the first show, so "C opened" comes without any animate hook.
    process(Show<'B'>(false));
    process(Show<'C'>(false));
    settle();
    EXPECT_EQ(position<SectionB>(), 0.0f);
    EXPECT_EQ(position<SectionC>(), hiderLength) << "its first show asks shouldShow as well";
    EXPECT_EQ(hooksOf('C'), Hooks{"C opened"});
}

TEST_F(SectionFrameworkTest, AHideAskedBeforeTheLayoutIsBoundTakesEffectRightAfterTheBinding)
{
    // The HUD is entered anew; the hide-all arrives in the same batch, before
    // the new sections have bound their layout.
    post(FsmStates::HudBase::EventReinit());
    post(HudEvents::HideAllOpenSections(false));
    // A single step keeps the first frame's order visible before the hider can come to rest.
    game().step(LocationPlay::frame);
    // The first hide finds no bound hider, so it is noted without a "started" hook. After the
    // binding, the open state's first show jumps to the shown end, and the repeated hide therefore
    // counts as a start.
    EXPECT_EQ(hooksOf('A'), (Hooks{"A animate hide", "A bound", "A animate show at once", "A opened", "A hide started",
                                   "A animate hide"}))
        << "bound, shown by the open state's first show, then hidden as asked";
    settle();
    EXPECT_NE(active<OpenA>(game()), nullptr);
    EXPECT_EQ(position<SectionA>(), hiderLength);
    EXPECT_EQ(hooksOf('A').back(), "A hidden");
    process(HudEvents::ShowAllOpenSections(true));
}

TEST_F(SectionFrameworkTest, AReloadedLayoutIsBoundAgainAndAnotherManagersReloadIsRefused)
{
    SectionA& a = section<SectionA>();
    // The old pointer is only compared, not followed, since the reload may have destroyed what it
    // points to.
    const Gamecore::ReversibleAnimation* before = a.getHider();
    a.onGuiReloaded(a.getGui());
    EXPECT_EQ(hooksOf('A'), Hooks{"A bound"});
    EXPECT_TRUE(a.isHiderReady());
    EXPECT_NE(a.getHider(), before) << "the hider is replaced";

    Gui::GuiManager other("other");
    a.onGuiReloaded(other);
    // The refusal is a failed check, logged with the text of its condition; exactly one entry
    // means the foreign manager was turned away once. The log is then cleared, or TearDown would
    // report this expected error.
    EXPECT_EQ(game().log().count("&guiManager == &gui_"), 1u);
    game().log().clear();
}
}
