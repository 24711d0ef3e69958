/*
 * Lets play tests steer the ether world through the running game, by stepping frames and clicking
 * as a player would, and look into its model. The steering helpers wait for a condition rather
 * than a fixed number of frames, and report failure through gtest assertions. Such an assertion
 * leaves only the helper itself, so callers check HasFatalFailure before they go on.
 */
#include "game/src/spec/ether/tests/ether_play.h"

#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/testing/layout_point.h"
#include "game/testing/menu_screens.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_node.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace EtherPlay
{
Gamecore::SpecModel& model(const GameHarness& game)
{
    // The cast is unchecked and relies on the game running with a SpecModel.
    return static_cast<Gamecore::SpecModel&>(Harness::gameState(game).getModel());
}

Gamecore::EtherHob& round(const GameHarness& game)
{
    return model(game).getEtherHob();
}

void enterDrift(GameHarness& game)
{
    LocationPlay::enterNewGame(game);
    // A fatal failure inside the call above returns only from that call; without this check the
    // steps would continue in the wrong place.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    LocationPlay::goToLocation(game, "drift");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return round(game).isRunningInCurrentLocation(); }))
        << LocationPlay::errors(game);
}

void closeHuntRules(GameHarness& game)
{
    using FsmStates::IngameDialogOpen;
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return LocationPlay::active<IngameDialogOpen>(game) != nullptr; }))
        << "the hunt's rules show";
    // Refers to the open state itself, so it is used only up to the click that closes the box.
    const IngameDialogOpen& dialog = *LocationPlay::active<IngameDialogOpen>(game);
    EXPECT_EQ(dialog.getMessage().getTextId(), "rules/ether_hunt");
    const Gui::Widget* button =
        dialog.getDialog().getGuiManager().getRootWidget().findWidget(CrcString("button_ok"), false);
    ASSERT_NE(button, nullptr);
    // The box takes clicks once the way into the hall has faded in.
    ASSERT_TRUE(
        LocationPlay::stepUntil(game, [&] { return LocationPlay::settled(game) && Harness::isShown(*button); }));
    const auto [x, y] = Harness::middleOf(*button);
    Harness::clickAt(game, x, y, 2);
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return LocationPlay::active<IngameDialogOpen>(game) == nullptr; }))
        << "the rules box closes";
}

SceneNode* hobPicture(const Gamecore::EtherHobObjectBase& object)
{
    // Null as well while the object changes state, so callers may have to wait for a picture.
    const Gamecore::Sections::ExploreObjectState* state =
        object.exploreObject_ ? object.exploreObject_->getCurrentStateIfStable() : nullptr;
    if (!state || !state->hasView())
        return nullptr;
    std::vector<SceneNode*> nodes;
    state->getRoot()->findAllNodes(CrcString(Gamecore::EtherHob::hobNodeName), nodes);
    // With several nodes of that name the first one found counts.
    return nodes.empty() ? nullptr : nodes.front();
}

Gamecore::EtherHobObjectBase* findObject(const GameHarness& game,
                                         const std::function<bool(const Gamecore::EtherHobObjectBase&)>& test)
{
    for (const auto& object : round(game).getObjects())
        if (test(*object))
            return object.get();
    return nullptr;
}

float advanceInOneFrame(GameHarness& game, const Gamecore::EtherHobObjectBase& object)
{
    // -1 stands for an object without progress, since a real one is not negative.
    const float before = object.animProgress_.value_or(-1.0f);
    game.step(Harness::frame);
    EXPECT_TRUE(object.animProgress_ && before >= 0.0f) << "the object stays on its rail";
    // Going from 0.30 to 0.32 returns 0.02. The expectation above does not stop the function, so
    // an object that left its rail still yields a number, but the test has failed.
    return object.animProgress_.value_or(-1.0f) - before;
}
}
