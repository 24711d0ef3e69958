// The hidden-object core over the desk's round in the running game (with
// "/dev"): the round's cursor, the penalty under the miss rule, the switch
// to the next round with the rebuilt core, leaving the section and the
// developer keys.
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_location_explore_core_hob.h"
#include "game/src/fsm/hud/exit_section_closed.h"
#include "game/src/fsm/hud/exit_section_open.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/tests/desk_round.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/hud/hob.h"

#include "engine/internals/engine/gui/widget.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_group.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
using FsmStates::LocationStates::ExploreCoreHob;
using LocationPlay::active;

// The developer keys as these tests use them: F1 sends the stage's targets on their way to found,
// R sets the stage up again and forgets the earlier draws, T does so but keeps them, and Y toggles
// whether the round may be won.
constexpr int F1 = 112;
constexpr int R = 82;
constexpr int T = 84;
constexpr int Y = 89;

// Works on one game shared by the whole suite, so what one test does to the round is still there
// for the next. SetUp brings the round back to a known start, and TearDown checks the errors
// logged since then. Most events go straight to the core by react, which leaves the rest of the
// game out and lets a test choose the time that passes.
class ExploreCoreHobTest : public LocationPlay::GameSuite
{
protected:
    static void SetUpTestSuite()
    {
        GameHarness::Options options;
        options.words = {"/dev"};
        startGame(options);
        DeskRound::enter(game());
    }

    void SetUp() override
    {
        ASSERT_NE(core(), nullptr);
        // Pieces must be still before the round is restarted, because a piece on its way can
        // refuse the set-up of a stage.
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return core() && settled(); }));
        // Every test starts on the round's first stage with nothing found.
        if (link().getCurrentStage()->stageIndex != 0 || link().hasUnfoundTarget(false) == false)
        {
            // A test can end with winning forbidden, as after a single Y, so it is allowed again
            // before the restart.
            link().setWinAllowed(true);
            // Draws are remembered with "/dev"; the groups would run dry over the suite.
            link().clearDrawnIds();
            link().restartRound();
            Harness::post(game(), LocationEvents::NotifyHobObjectClicked());
        }
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return core() && settled(); }));
        // A reported click sets the miss count to zero and cancels a pending penalty, but it does
        // not end one that is already running. That is why endPenalty follows.
        core()->react(LocationEvents::NotifyHobObjectClicked());
        endPenalty();
        // Cleared last, so that TearDown does not blame the test for what the restart logged.
        game().log().clear();
    }

    // Replaying the one round over the suite uses up the draws of its groups
    // and meets targets found before; the model says so.
    void TearDown() override
    {
        // Errors are taken line by line and the two expected kinds dropped; a single other line is
        // enough to fail the test.
        std::istringstream lines(Harness::errors(game()));
        std::string unexpected;
        for (std::string line; std::getline(lines, line);)
            if (line.find("Not enough objects in group") == std::string::npos &&
                line.find("already was used in hob") == std::string::npos)
                unexpected += line + "\n";
        EXPECT_EQ(unexpected, "");
    }

    // Null when there is no Explore state or when its core is the plain one, so waits can use it
    // as a condition.
    static ExploreCoreHob* core() { return dynamic_cast<ExploreCoreHob*>(DeskRound::core(game())); }
    static Gamecore::Sections::ExploreHobLink& link() { return DeskRound::link(game()); }
    static Gamecore::Sections::Explore& desk() { return DeskRound::desk(game()); }

    // No piece of the desk's targets is on its way to another state.
    static bool settled()
    {
        // Goes through the groups rather than the stage's targets, so a piece of a target that is
        // not in the present stage counts too.
        for (const char* group : {"tools", "trinkets"})
            for (const auto& target : link().findGroup(group)->getTargets())
                for (const Gamecore::Sections::ExploreObject* piece : target->getPieces())
                    if (piece->isChangingState())
                        return false;
        return true;
    }

    static void endPenalty()
    {
        // A penalty ends only once its time is below zero. With 3 seconds left the update is 4,
        // which leaves -1 and ends it at once.
        if (core()->getPenaltyRemaining())
            core()->react(FsmEvents::Update(*core()->getPenaltyRemaining() + 1.0f));
        // The frame runs with or without a penalty and lets the HUD follow the core.
        game().step(LocationPlay::frame);
    }

    static std::string cursorAt(int x, int y)
    {
        // Starts empty, so "(none)" means that the core wrote no cursor.
        std::optional<CrcString> cursor;
        core()->react(LocationEvents::UpdateCursor(x, y, &cursor));
        return cursor ? cursor->text : "(none)";
    }

    static void miss()
    {
        // The point is looked for again at each miss, because a piece that moved may now lie over
        // an earlier one.
        const auto point = DeskRound::emptyPoint(desk());
        ASSERT_TRUE(point);
        // The press is what counts as the miss. The release follows so that the core is not left
        // with a button down.
        core()->react(LocationEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, point->first, point->second, 0));
        core()->react(LocationEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease, point->first, point->second, 0));
    }

    static std::pair<int, int> pointOfTarget(std::size_t index)
    {
        // Uses the first piece of the target, and the index must be in range, or at throws.
        const auto point = DeskRound::pointOf(desk(), *link().getTargets().at(index)->getPieces().front());
        EXPECT_TRUE(point);
        // EXPECT does not stop the test, so a point off the screen stands in where none was found.
        return point.value_or(std::make_pair(-1, -1));
    }

    static void key(int code) { core()->react(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, code)); }

    static Gui::Widget* penaltyWidget()
    {
        // The Hob state may be absent from the HUD, so the caller has to test for null before
        // using the widget.
        auto* hob = active<FsmStates::HudStates::Hob>(game());
        return hob ? hob->getPenalty() : nullptr;
    }
};

TEST_F(ExploreCoreHobTest, TheRoundsCursorShowsEverywhereAndThePenaltysWinsOverIt)
{
    const auto empty = DeskRound::emptyPoint(desk());
    ASSERT_TRUE(empty);
    const auto [x, y] = pointOfTarget(0);
    // The stage must have a cursor of its own for this test; the optional is read without asking.
    const std::string roundCursor = *link().getCurrentStage()->cursor;
    EXPECT_EQ(cursorAt(empty->first, empty->second), roundCursor);
    EXPECT_EQ(cursorAt(x, y), roundCursor) << "over a target too";

    const unsigned clicks = game().root().getConfig().hobPenaltyClicks_;
    for (unsigned i = 0; i < clicks; ++i)
        miss();
    // An update of zero seconds starts the pending penalty without using up any of its time.
    core()->react(FsmEvents::Update(0.0f));
    EXPECT_EQ(cursorAt(x, y), "incorrect");
    EXPECT_EQ(cursorAt(empty->first, empty->second), "incorrect");
}

TEST_F(ExploreCoreHobTest, OnlyPressesOnNothingCountAsMissesAndAClickReportedForgetsThem)
{
    const unsigned clicks = game().root().getConfig().hobPenaltyClicks_;
    // With a limit of one the loops below would not run at all, and a first miss would already
    // bring the penalty.
    ASSERT_GE(clicks, 2u);
    // Stops one short of the limit: with a limit of 3 there are two misses, the count is 2 and
    // nothing is pending.
    for (unsigned i = 0; i + 1 < clicks; ++i)
        miss();
    EXPECT_EQ(core()->getMissCount(), clicks - 1);
    EXPECT_FALSE(core()->isPenaltyPending());

    // A press on the desk's inactive pieces picks an object: no miss.
    const Gamecore::Sections::ExploreObject* inactive = desk().getObject("pliers");
    // Which targets a stage has depends partly on a draw, so this part runs only if the pliers
    // belong to a target that is not active now.
    if (inactive && link().findTargetOfObject(*inactive) && !link().findTargetOfObject(*inactive)->isActive())
    {
        const auto point = DeskRound::pointOf(desk(), *inactive);
        ASSERT_TRUE(point);
        core()->react(LocationEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, point->first, point->second, 0));
        EXPECT_EQ(core()->getMissCount(), clicks - 1);
    }

    core()->react(LocationEvents::NotifyHobObjectClicked());
    EXPECT_EQ(core()->getMissCount(), 0u);
    for (unsigned i = 0; i + 1 < clicks; ++i)
        miss();
    EXPECT_FALSE(core()->isPenaltyPending()) << "the count started again";
    // The one miss that was lacking; the count had restarted at zero, so the limit is reached only
    // here.
    miss();
    EXPECT_TRUE(core()->isPenaltyPending());
    core()->react(LocationEvents::NotifyHobObjectClicked());
    EXPECT_FALSE(core()->isPenaltyPending()) << "a reported click cancels a pending penalty";
    // A penalty still pending would start at this update, so the empty result shows that it was
    // really cancelled.
    core()->react(FsmEvents::Update(0.0f));
    EXPECT_FALSE(core()->getPenaltyRemaining());
}

TEST_F(ExploreCoreHobTest, APenaltyRunsItsTimeIgnoringTheMouseAndHidingTheExit)
{
    const float time = game().root().getConfig().hobPenaltyTime_;
    ASSERT_GT(time, 0.5f);
    game().step(LocationPlay::frame, 2);
    ASSERT_NE(penaltyWidget(), nullptr);
    EXPECT_FALSE(penaltyWidget()->isVisible());

    for (unsigned i = 0; i < game().root().getConfig().hobPenaltyClicks_; ++i)
        miss();
    // This update both starts the penalty and counts down: a penalty of 5 seconds would stand at
    // 4.6 here and at 4.2 after the next one.
    core()->react(FsmEvents::Update(0.4f));
    ASSERT_TRUE(core()->getPenaltyRemaining());
    EXPECT_FLOAT_EQ(*core()->getPenaltyRemaining(), time - 0.4f) << "the starting update counts down too";
    core()->react(FsmEvents::Update(0.4f));
    EXPECT_FLOAT_EQ(*core()->getPenaltyRemaining(), time - 0.8f);

    game().step(LocationPlay::frame);
    EXPECT_TRUE(penaltyWidget()->isVisible());
    EXPECT_NE(active<FsmStates::HudStates::ExitSectionClosed>(game()), nullptr) << "the exit hides";

    // The mouse is left for others and counts no miss; a reported click does not end it.
    const auto [x, y] = pointOfTarget(0);
    EXPECT_TRUE(core()->react(LocationEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, x, y, 0)));
    EXPECT_TRUE(core()->react(LocationEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease, x, y, 0)));
    game().step(LocationPlay::frame);
    // The press and release lay on this target, so its piece would have left "active" had the
    // click been taken.
    EXPECT_EQ(link().getTargets().at(0)->getPieces().front()->getCurrentState()->getName(), "active");
    core()->react(LocationEvents::NotifyHobObjectClicked());
    ASSERT_TRUE(core()->getPenaltyRemaining());

    const float left = *core()->getPenaltyRemaining();
    // Taking off exactly what is left gives zero, which still counts as running. The 0.01 after it
    // goes below zero and ends the penalty.
    core()->react(FsmEvents::Update(left));
    EXPECT_TRUE(core()->getPenaltyRemaining()) << "it ends once below zero";
    core()->react(FsmEvents::Update(0.01f));
    EXPECT_FALSE(core()->getPenaltyRemaining());
    game().step(LocationPlay::frame);
    EXPECT_FALSE(penaltyWidget()->isVisible());
    EXPECT_NE(active<FsmStates::HudStates::ExitSectionOpen>(game()), nullptr);
}

TEST_F(ExploreCoreHobTest, TheLastFindStartsTheNextStageAndRebuildsTheCore)
{
    key(F1);
    // The model changes its stage first, and the core is replaced after that, so the two are
    // waited for one after the other.
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return link().getCurrentStage()->stageIndex == 1; }));
    // Only a newly built core enters the new stage.
    EXPECT_TRUE(LocationPlay::stepUntil(game(), [&] { return link().getCurrentStage()->entered; })) << "rebuilt";
    EXPECT_NE(core(), nullptr) << "still a hidden-object core";
}

TEST_F(ExploreCoreHobTest, LeavingWhileTheLastPieceStillMovesStartsTheNextStage)
{
    key(F1);
    // Every piece found or on its way there, some still moving.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(),
        [&] {
            // True needs at least one moving piece and no still piece outside "found". One found
            // and one moving will do; one moving and one still "active" will not, nor will a set
            // in which each piece has arrived.
            bool moving = false;
            for (const Gamecore::Sections::ExploreHobLinkObject* target : link().getTargets())
                for (const Gamecore::Sections::ExploreObject* piece : target->getPieces())
                {
                    if (piece->isChangingState())
                        moving = true;
                    else if (piece->getCurrentState()->getName() != "found")
                        return false;
                }
            return moving;
        },
        20));
    // The stage has not changed by itself yet, because a piece is still moving. Without this check
    // the next one could pass for the wrong reason.
    EXPECT_EQ(link().getCurrentStage()->stageIndex, 0u);
    // Called directly and with no frame after it, so the step from stage 0 to 1 can only come from
    // this call.
    core()->onBeforeExitSection();
    EXPECT_EQ(link().getCurrentStage()->stageIndex, 1u);
    // The pieces still moving may refuse the new stage's set-up; the model says so.
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return settled(); }));
    // Throws away what the refused set-up may have logged, which TearDown would otherwise report.
    game().log().clear();
}

TEST_F(ExploreCoreHobTest, DeveloperKeysFindRestartAndToggleWinning)
{
    // R comes first because the number of draws left by SetUp is not known. It makes the count 1,
    // T then adds a draw to make 2, and the second R brings it back to 1.
    key(R);
    EXPECT_EQ(link().getDrawnIds().size(), 1u) << "R forgets the earlier draws: only the stage's one random target";
    key(T);
    EXPECT_EQ(link().getDrawnIds().size(), 2u) << "T keeps them";
    EXPECT_TRUE(link().hasUnfoundTarget(false)) << "the stage set up again";
    key(R);
    EXPECT_EQ(link().getDrawnIds().size(), 1u);

    key(Y);
    EXPECT_FALSE(link().isWinAllowed());
    EXPECT_TRUE(game().log().contains("CHEAT: toggle possibility to win HOB - new value: FALSE"));
    // Finds what is left while winning is forbidden, which is the one way to have a finished stage
    // that stays.
    key(F1);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return settled() && !link().hasUnfoundTarget(false); }));
    // The extra frames give a wrong change of stage the time to happen before the index is read.
    game().step(LocationPlay::frame, 2);
    EXPECT_EQ(link().getCurrentStage()->stageIndex, 0u) << "a round that may not be won stays";

    key(Y);
    EXPECT_TRUE(link().isWinAllowed());
    EXPECT_TRUE(game().log().contains("CHEAT: toggle possibility to win HOB - new value: TRUE"));
    // Nothing more is found after the second Y: allowing the win is enough for the finished stage
    // to end.
    EXPECT_TRUE(LocationPlay::stepUntil(game(), [&] { return link().getCurrentStage()->stageIndex == 1; }));
}
}

namespace
{
// The player's way through the desk: a click on each target still to find,
// stage after stage, until the round ends and its finish script gives the shard.
// The coin lies under a cloth: once its stage begins, its entry shows it
// overlapped and it cannot be clicked until a click moves the cloth aside.
TEST(DeskRoundPlayTest, ClickingEveryTargetEndsTheRoundAndGivesTheShard)
{
    // Has a game of its own, since the round is played to its end and could not be used again by
    // the suite above. It also runs without "/dev".
    GameHarness game;
    LocationPlay::enterNewGame(game);
    // An ASSERT inside a helper leaves only the helper, so the test has to stop itself here.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    DeskRound::enter(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    Gamecore::Sections::ExploreHobLink& link = DeskRound::link(game);
    Gamecore::Model& model = LocationPlay::gameState(game).getModel();
    // Checked beforehand, so that the shard found at the end must have come from the round.
    ASSERT_FALSE(model.getInventory().hasItem("lens_shard"));
    Gamecore::Sections::ExploreObject* cloth = DeskRound::desk(game).getObject("cloth");
    ASSERT_NE(cloth, nullptr);

    int stages = 0;
    // Two stages are expected. The bound of four ends the loop if the round should go on without
    // end.
    while (link.getCurrentStage() && stages < 4)
    {
        ++stages;
        // Copied, because the wait at the end of the loop compares it with a stage that has
        // changed since.
        const std::uint32_t stage = link.getCurrentStage()->stageIndex;
        for (Gamecore::Sections::ExploreHobLinkObject* target : link.getTargets())
        {
            // Asks the HUD afresh at each call, so it can serve as the condition of a wait.
            const auto looks = [&](const char* look) { return DeskRound::entryLook(game, *target) == look; };
            if (target->getId() == "coin")
            {
                ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return looks("overlapped"); }))
                    << "the coin under the cloth: " << DeskRound::entryLook(game, *target);
                // Picking gives the object on top, so no grid point answers with the coin while
                // the cloth lies over it.
                EXPECT_FALSE(DeskRound::pointOf(DeskRound::desk(game), *target->getPieces().front()))
                    << "the cloth hides the coin";
                DeskRound::click(game, *cloth);
                // The cloth has to be still as well as "aside"; only then is the HUD entry waited
                // for.
                ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
                    return !cloth->isChangingState() && cloth->getCurrentState()->getName() == "aside";
                })) << "the cloth moved aside by its click";
                ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return looks("active"); }))
                    << "the coin uncovered: " << DeskRound::entryLook(game, *target);
            }
            // One click takes a target whole, the spectacles' two pieces too.
            Gamecore::Sections::ExploreObject& piece = *target->getPieces().front();
            // A click on a piece in another state would find nothing, and the wait after it would
            // fail with a less clear message.
            ASSERT_EQ(piece.getCurrentState()->getName(), "active") << target->getId();
            DeskRound::click(game, piece);
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << target->getId();
            ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return target->isFound(false); }))
                << target->getId() << " found by its click";
        }
        // After the last stage there is no current stage, so null is tested before the index is
        // read.
        ASSERT_TRUE(LocationPlay::stepUntil(
            game, [&] { return !link.getCurrentStage() || link.getCurrentStage()->stageIndex != stage; }))
            << "stage " << stage << " ends";
    }
    EXPECT_EQ(stages, 2);
    EXPECT_FALSE(link.getCurrentStage()) << "the round is over";
    EXPECT_TRUE(LocationPlay::stepUntil(game, [&] { return model.getInventory().hasItem("lens_shard"); }));
    // The Explore state is asked for as well, because the cast alone also gives null while no such
    // state is active.
    EXPECT_TRUE(LocationPlay::stepUntil(game, [&] {
        return active<FsmStates::LocationStates::Explore>(game) &&
               !dynamic_cast<FsmStates::LocationStates::ExploreCoreHob*>(DeskRound::core(game));
    })) << "the plain core once the round is over";
    EXPECT_EQ(Harness::errors(game), "");
}
}
