// Which of the gameplay state's regions see the machine-wide events, in which
// order, and where they stop, with a probe standing in every region.
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/tests/gameplay_probes.h"
#include "game/src/gamecore/model.h"
#include "game/testing/harness_steps.h"

#include "fini/fsm.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using GameplayTest::handlingRegion;

// The condition the game is put into before the event is sent, each set up by apply().
enum class Halt
{
    None,
    SelectorOpen,
    VideoShown,
    PauseFlag,
    PauseMenu,
    ScriptPause,
    AutoPause,
};

// Expected routes are written as one digit per region, so "8726541" means that region 8 saw the
// event first and region 1 last. A region that takes the event is itself part of the route, as its
// probe has already noted it.
struct RoutingCase
{
    const char* name;
    Halt halt;
    std::optional<unsigned> handler;
    // The regions the event reached, in order.
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const RoutingCase& routing)
{
    return out << routing.name;
}

class GameplayRouting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the new game has to be entered with its default states, since the
        // swap asserts that each region still holds its own. The recorded events are cleared last,
        // to drop what entering and swapping produced.
        ASSERT_NO_FATAL_FAILURE(LocationPlay::enterNewGame(game_));
        gameplay_ = Harness::active<FsmStates::Gameplay>(game_);
        ASSERT_NE(gameplay_, nullptr);
        ASSERT_NO_FATAL_FAILURE(GameplayTest::swapInRegionProbes(game_));
        handlingRegion().reset();
        GameHarness::events().clear();
    }

    // The handling region is static and would otherwise make a probe swallow events in the next
    // test.
    void TearDown() override { handlingRegion().reset(); }

    // Puts the game into the wanted condition, then arms the handler and empties the recording.
    // Arming it earlier could let a probe take the very events that set the condition up, and the
    // frames stepped for a lost focus would add lines of their own.
    void apply(const RoutingCase& routing)
    {
        FsmStates::Game& gameState = Harness::gameState(game_);
        switch (routing.halt)
        {
        case Halt::None:
            break;
        case Halt::SelectorOpen:
            gameplay_->setLocationSelectorOpen(true);
            break;
        case Halt::VideoShown:
            gameplay_->setVideoCutsceneShown(true);
            break;
        case Halt::PauseFlag:
            // The argument separates the two pauses: with false the test expects the pause flag,
            // with true the pause menu.
            game_.root().getFsm().processEvent(GameEvents::Pause(false));
            ASSERT_TRUE(gameState.isPauseFlagSet());
            break;
        case Halt::PauseMenu:
            game_.root().getFsm().processEvent(GameEvents::Pause(true));
            ASSERT_TRUE(gameState.isPauseMenuActive());
            break;
        case Halt::ScriptPause:
            gameState.getModel().raisePauseCount();
            break;
        case Halt::AutoPause:
            ASSERT_TRUE(game_.root().getConfig().autoPauseEnabled_);
            // The window reports a lost focus some frames late.
            game_.pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            // Waits for the condition itself rather than a fixed number of frames, and fails if
            // the game is still active when the limit of 40 is used up.
            ASSERT_TRUE(Harness::stepUntil(
                game_, [&] { return !game_.root().isActive(); }, 40));
            break;
        }
        // Without this check, a paused case could pass or fail merely because the game did not
        // allow pausing at that moment.
        ASSERT_TRUE(gameState.getModel().isPauseable()) << "the sample game may pause";
        handlingRegion() = routing.handler;
        GameHarness::events().clear();
    }

    // The regions, in order, that the event of that kind reached.
    std::string reached(const std::string& kind) const
    {
        std::string regions;
        for (const std::string& line : GameHarness::events())
        {
            // A line is the region, a space and the event, and the kind is matched as a prefix of
            // what follows the space. From "8 mouse", "8 render", "7 mouse" the kind "mouse" gives
            // "87".
            const std::size_t space = line.find(' ');
            if (line.compare(space + 1, kind.size(), kind) == 0)
                regions += line.substr(0, space);
        }
        return regions;
    }

    GameHarness game_;
    FsmStates::Gameplay* gameplay_ = nullptr;
};

// The probes answer handled in the handling region.
struct HandlerInstall
{
    HandlerInstall() { install(std::make_index_sequence<FsmStates::Gameplay::regionCount>()); }
    template <std::size_t... R>
    static void install(std::index_sequence<R...>)
    {
        ((GameplayTest::RegionProbe<R>::reaction() =
              [](GameplayTest::RegionProbe<R>&, const Fini::Event&) {
                  return handlingRegion() == R ? Fini::Result::handled() : Fini::Result::unhandled();
              }),
         ...);
    }
} handlerInstall;

class MouseRouting : public GameplayRouting, public ::testing::WithParamInterface<RoutingCase>
{
};

TEST_P(MouseRouting, OffersThePointerToTheOverlaysBeforeTheLocation)
{
    ASSERT_NO_FATAL_FAILURE(apply(GetParam()));
    Fini::Fsm& fsm = game_.root().getFsm();
    // The cursor and drag events are given the addresses of these two locals, so both must stay
    // alive until processEvent() has returned.
    std::optional<CrcString> cursor;
    bool accepted = false;
    fsm.processEvent(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, 100, 100));
    fsm.processEvent(FsmEvents::UpdateCursor(100, 100, &cursor));
    fsm.processEvent(FsmEvents::DragAndDrop(100, 100, &accepted));
    // All three events are recorded in one list and told apart by kind, and each must have taken
    // the same route.
    EXPECT_EQ(reached("mouse"), GetParam().expected);
    EXPECT_EQ(reached("cursor?"), GetParam().expected);
    EXPECT_EQ(reached("drag offer"), GetParam().expected);
}

// The pointer's order is not simply descending: the cutscene's region 2 comes right after 7, and
// the HUD's region 1 comes before the tutorial's 3, with the location's 0 last. A handler cuts the
// route after itself, so 4 turns "872654130" into "872654". An open selector, a pause or a video
// does not shorten it.
INSTANTIATE_TEST_SUITE_P(
    Gameplay, MouseRouting,
    ::testing::Values(RoutingCase{"nobody_takes_it", Halt::None, std::nullopt, "872654130"},
                      RoutingCase{"the_journal_takes_it", Halt::None, 4, "872654"},
                      RoutingCase{"the_hud_takes_it", Halt::None, 1, "8726541"},
                      RoutingCase{"the_selector_takes_it", Halt::None, 8, "8"},
                      RoutingCase{"selector_open_still_first", Halt::SelectorOpen, std::nullopt, "872654130"},
                      RoutingCase{"paused_still_reaches_location", Halt::PauseFlag, std::nullopt, "872654130"},
                      RoutingCase{"video_still_reaches_location", Halt::VideoShown, std::nullopt, "872654130"}),
    [](const auto& info) { return std::string(info.param.name); });

class KeyboardRouting : public GameplayRouting, public ::testing::WithParamInterface<RoutingCase>
{
};

TEST_P(KeyboardRouting, OffersKeysToTheLocationBeforeTheHud)
{
    ASSERT_NO_FATAL_FAILURE(apply(GetParam()));
    game_.root().getFsm().processEvent(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, 73));
    EXPECT_EQ(reached("key"), GetParam().expected);
}

// Same start as for the pointer, but the end is "301" instead of "130": the tutorial and the
// location are offered a key before the HUD. When the location takes it, the HUD never sees it,
// and the pause menu leaves the order as it is.
INSTANTIATE_TEST_SUITE_P(Gameplay, KeyboardRouting,
                         ::testing::Values(RoutingCase{"nobody_takes_it", Halt::None, std::nullopt, "872654301"},
                                           RoutingCase{"the_location_takes_it", Halt::None, 0, "87265430"},
                                           RoutingCase{"the_fade_takes_it", Halt::None, 7, "87"},
                                           RoutingCase{"paused", Halt::PauseMenu, std::nullopt, "872654301"}),
                         [](const auto& info) { return std::string(info.param.name); });

class UpdateRouting : public GameplayRouting, public ::testing::WithParamInterface<RoutingCase>
{
};

TEST_P(UpdateRouting, LeavesTheLocationOutWhileHalted)
{
    ASSERT_NO_FATAL_FAILURE(apply(GetParam()));
    // Sent straight to the state machine, so exactly one update is recorded; a region seeing it
    // twice would show as a repeated digit.
    game_.root().getFsm().processEvent(FsmEvents::Update(Harness::frame));
    EXPECT_EQ(reached("update"), GetParam().expected);
}

// Updates run in ascending order. A pause by the player or by the inactive window drops region 0
// only, while an open selector leaves region 8 alone. A script pause still lets the update through
// to the location, and so does a video. A handler cuts the rest off here too: region 2 taking it
// gives "012".
INSTANTIATE_TEST_SUITE_P(
    Gameplay, UpdateRouting,
    ::testing::Values(RoutingCase{"running", Halt::None, std::nullopt, "012345678"},
                      RoutingCase{"the_cutscene_takes_it", Halt::None, 2, "012"},
                      RoutingCase{"selector_open", Halt::SelectorOpen, std::nullopt, "8"},
                      RoutingCase{"selector_open_and_taking_it", Halt::SelectorOpen, 8, "8"},
                      RoutingCase{"paused_by_the_player", Halt::PauseFlag, std::nullopt, "12345678"},
                      RoutingCase{"pause_menu", Halt::PauseMenu, std::nullopt, "12345678"},
                      RoutingCase{"paused_and_the_hud_takes_it", Halt::PauseFlag, 1, "1"},
                      RoutingCase{"window_inactive", Halt::AutoPause, std::nullopt, "12345678"},
                      RoutingCase{"script_pause_is_the_locations_business", Halt::ScriptPause, std::nullopt,
                                  "012345678"},
                      RoutingCase{"video_changes_nothing", Halt::VideoShown, std::nullopt, "012345678"}),
    [](const auto& info) { return std::string(info.param.name); });

class RenderRouting : public GameplayRouting, public ::testing::WithParamInterface<RoutingCase>
{
};

TEST_P(RenderRouting, DrawsTheSelectorAloneAndCoversTheLocationWithAVideo)
{
    ASSERT_NO_FATAL_FAILURE(apply(GetParam()));
    game_.root().getFsm().processEvent(FsmEvents::Render());
    EXPECT_EQ(reached("render"), GetParam().expected);
}

// Drawing ascends as well, but region 8 is left out until the selector is open, and then it is the
// only one drawn. A video leaves 1, 2 and 7, so the location's 0 is among those skipped. Unlike
// the update, drawing still includes the location during a pause.
INSTANTIATE_TEST_SUITE_P(Gameplay, RenderRouting,
                         ::testing::Values(RoutingCase{"running", Halt::None, std::nullopt, "01234567"},
                                           RoutingCase{"the_hud_takes_it", Halt::None, 1, "01"},
                                           RoutingCase{"selector_open", Halt::SelectorOpen, std::nullopt, "8"},
                                           RoutingCase{"video", Halt::VideoShown, std::nullopt, "127"},
                                           RoutingCase{"video_and_the_hud_takes_it", Halt::VideoShown, 1, "1"},
                                           RoutingCase{"paused", Halt::PauseFlag, std::nullopt, "01234567"}),
                         [](const auto& info) { return std::string(info.param.name); });
}
