#pragma once

#include "game/testing/game_harness.h"

#include <optional>
#include <string>
#include <utility>

namespace Gamecore::Sections
{
class Explore;
class ExploreHobLink;
class ExploreHobLinkObject;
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
// A left click on the object as the player makes it, at a point that picks it.
void click(GameHarness& game, const Gamecore::Sections::ExploreObject& object);
// Which looks the HUD list's entry of the target shows: "active", "overlapped",
// "inactive", a mix joined by "+", or "(no entry)".
std::string entryLook(GameHarness& game, const Gamecore::Sections::ExploreHobLinkObject& target);
}
