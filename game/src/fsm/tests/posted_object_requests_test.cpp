// What object scripts post about an object is applied one dispatch later. A
// reload of the location or a new game in between replaces every object: the
// request then reaches the object now standing at the same path, or is
// skipped with a warning naming it. Run under AddressSanitizer, a request that
// kept the old object would be a use after free.
#include "game/src/fsm/tests/script_game.h"

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/location_base.h"
#include "game/src/fsm/root_base.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace PostedObjectRequestTests
{
using Gamecore::Sections::ExploreObject;
using ScriptTesting::ScriptGame;

struct Request
{
    const char* name;
    // Run as the yard gate's script.
    const char* source;
    // What the gate standing after the reload shows once the request is applied.
    std::function<void(ScriptGame&, ExploreObject& gate)> check;
};

std::function<void(ScriptGame&, ExploreObject&)> logs(std::string text)
{
    return [text = std::move(text)](ScriptGame& world, ExploreObject&) {
        EXPECT_TRUE(world.game().harness().log().contains(text)) << world.game().errors();
    };
}

std::function<void(ScriptGame&, ExploreObject&)> goesTo(std::string state)
{
    return [state = std::move(state)](ScriptGame& world, ExploreObject& gate) {
        ASSERT_TRUE(world.game().stepUntil([&] { return !gate.isChangingState(); }, 50));
        EXPECT_EQ(gate.getCurrentState()->getName(), state);
    };
}

// Applied by the game state, which outlives a new game.
const Request gameRequests[] = {
    {"gotoState", "gotoState('gate', 'open')", goesTo("open")},
    {"forceGotoState", "forceGotoState('gate', 'open')", goesTo("open")},
    {"startTimer", "startTimer('gate', 'u', 100)",
     [](ScriptGame&, ExploreObject& gate) { EXPECT_TRUE(gate.hasTimer("u")); }},
    {"discardTimer", "discardTimer('gate', 'u')",
     [](ScriptGame&, ExploreObject& gate) { EXPECT_FALSE(gate.hasTimer("u")); }},
    {"discardAllTimers", "discardAllTimers('gate')",
     [](ScriptGame&, ExploreObject& gate) { EXPECT_FALSE(gate.hasTimer("u")); }},
    {"setCursor", "setCursor('gate', 'hand')",
     [](ScriptGame&, ExploreObject& gate) {
         ASSERT_TRUE(gate.getCursorOverride().has_value());
         EXPECT_EQ(gate.getCursorOverride()->text, "hand");
     }},
    {"setTooltip", "setTooltip('gate', 'tooltips/gate_open')",
     [](ScriptGame&, ExploreObject& gate) {
         EXPECT_EQ(gate.getCurrentStateIfStable()->getTooltip(), std::optional<std::string>("tooltips/gate_open"));
     }},
};

// Applied by the location state and the topmost bubbles.
const Request locationRequests[] = {
    // The gate names the location the round is looked for in: the yard has none.
    {"startHobRound", "startHobRound('desk', 'desk')", logs("Can't find section 'desk'")},
    {"notifyHobObjectFound", "notifyHobObjectFound('gate')", logs("hobLink")},
    {"showReactiveTooltip", "showReactiveTooltip('gate', 'hints/gate_open')",
     logs("Showing reactive tooltip (REPEATABLE")},
};

std::string nameOf(const testing::TestParamInfo<Request>& info)
{
    return info.param.name;
}

class PostedObjectRequestTest : public testing::TestWithParam<Request>
{
protected:
    static void SetUpTestSuite() { world_ = std::make_unique<ScriptGame>(); }
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(world_->game().settleIn("yard"));
        world_->game().harness().log().clear();
    }

    static ExploreObject* gate() { return world_->game().section("yard").getExplore()->getObject("gate"); }

    static std::unique_ptr<ScriptGame> world_;
};

std::unique_ptr<ScriptGame> PostedObjectRequestTest::world_;

TEST_P(PostedObjectRequestTest, AReloadBeforeTheDispatchHandsTheRequestToTheNewObject)
{
    const Request& request = GetParam();
    // The new gate may be made where the old one was, so the old one is
    // told apart by a mark the reload does not carry over.
    gate()->setVariable("marked_before_the_reload", "yes");
    world_->game().inDispatch([&] {
        // F8 in development mode posts the same: the reload is dispatched first.
        world_->game().post(FsmStates::LocationBase::EventReset());
        ScriptTesting::runAs(world_->context(), ScriptGame::gateScript, gate(), request.source);
    });
    ExploreObject* after = gate();
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->findVariable("marked_before_the_reload"), nullptr) << "the reload did not replace the gate";
    request.check(*world_, *after);
    EXPECT_FALSE(world_->game().harness().log().contains("no longer exists"));
}

class PostedGameRequestTest : public PostedObjectRequestTest
{
};

TEST_P(PostedGameRequestTest, ANewGameBeforeTheDispatchSkipsTheRequestOrHandsItOn)
{
    const Request& request = GetParam();
    const std::string gameRoot = world_->game().harness().root().getConfig().gameRootPath_;
    ExploreObject* before = gate();
    world_->game().inDispatch([&] {
        // The chain's first step runs now and posts the model's replacement
        // ahead of the request.
        world_->game().process(GameEvents::GameResetChain_0_ShutdownGameplay(gameRoot, 1));
        ScriptTesting::runAs(world_->context(), ScriptGame::gateScript, before, request.source);
    });
    // The new model's yard may still be on the loading thread.
    const Gamecore::Model& model = world_->game().model();
    const Gamecore::LocationBase* yard = model.findLocation("yard");
    if (!yard || !yard->isLoaded())
        EXPECT_TRUE(world_->game().harness().log().contains("Object 'yard.yard.gate' no longer exists"))
            << testing::PrintToString(world_->game().harness().log().lines());
    // The game goes on into the new game's yard.
    world_.reset();
    world_ = std::make_unique<ScriptGame>();
}

INSTANTIATE_TEST_SUITE_P(Game, PostedObjectRequestTest, testing::ValuesIn(gameRequests), nameOf);
INSTANTIATE_TEST_SUITE_P(Location, PostedObjectRequestTest, testing::ValuesIn(locationRequests), nameOf);
INSTANTIATE_TEST_SUITE_P(Game, PostedGameRequestTest, testing::ValuesIn(gameRequests), nameOf);
}
