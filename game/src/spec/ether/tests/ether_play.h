#pragma once

#include "game/src/spec/ether/gamecore/ether_hob.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/testing/game_harness.h"

#include <functional>

class SceneNode;

// The ether world in the running game.
namespace EtherPlay
{
Gamecore::SpecModel& model(const GameHarness& game);
Gamecore::EtherHob& round(const GameHarness& game);

// Enters the drift, as a new game, and waits until its round runs.
void enterDrift(GameHarness& game);

// Closes the symbol hunt's rules box, which the hall's first entry shows,
// with its button; a failure when no such box opens.
void closeHuntRules(GameHarness& game);

// The "<hob_obj>" picture of the object's current state; null when it shows none.
SceneNode* hobPicture(const Gamecore::EtherHobObjectBase& object);

// The first object of the round that passes the test; null when none does.
Gamecore::EtherHobObjectBase* findObject(const GameHarness& game,
                                         const std::function<bool(const Gamecore::EtherHobObjectBase&)>& test);

// How far the object comes along its rail in one frame.
float advanceInOneFrame(GameHarness& game, const Gamecore::EtherHobObjectBase& object);

// A point where no object drifts, so that none slows down there.
constexpr int quietX = 512;
constexpr int quietY = 10;
}
