#pragma once

#include "testing/game_harness.h"

#include <optional>
#include <utility>

namespace Gamecore::Sections
{
class Explore;
class ExploreHobLink;
class ExploreObject;
}

namespace FsmStates::LocationStates
{
class ExploreCore;
}

// The workshop's desk with its hidden-object round running, reached from a new game.
namespace DeskRound
{
// From the start location to the workshop, then into the desk until its
// round runs and the explore state has its hidden-object core.
void enter(GameHarness& game);
FsmStates::LocationStates::ExploreCore* core(GameHarness& game);
Gamecore::Sections::Explore& desk(GameHarness& game);
Gamecore::Sections::ExploreHobLink& link(GameHarness& game);
// A screen point that picks the object, found on a grid over the section.
std::optional<std::pair<int, int>> pointOf(Gamecore::Sections::Explore& section,
                                           const Gamecore::Sections::ExploreObject& object);
// A point that picks nothing.
std::optional<std::pair<int, int>> emptyPoint(Gamecore::Sections::Explore& section);
}
