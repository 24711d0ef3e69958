#pragma once

#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"
#include "game/testing/layout_point.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Gamecore::Sections
{
class ExploreObject;
}

// The sample yard under the harness, with what the tooltip tests share.
namespace TooltipPlay
{
using Harness::LayoutPoint;

FsmStates::Root& root(const GameHarness& game);
SpecFsmConfig& config(const GameHarness& game);

Gamecore::Sections::ExploreObject& yardObject(const GameHarness& game, const char* name);
// A point of the logical screen well inside the yard's object.
LayoutPoint pointOn(const GameHarness& game, const char* name);
// The pointer moved there, for the next frame.
void moveTo(GameHarness& game, LayoutPoint point);
void press(GameHarness& game, bool down, LayoutPoint at);

// Clicks the gate open once (which also brings the HUD's bar); false when it did not open.
bool openGate(GameHarness& game);

std::string textOf(const char* id);

// The id of the newest sound the root holds, -1 for none.
int newestSound(const GameHarness& game);
// The names of the sounds the root started after that id.
std::vector<std::string> soundsAfter(const GameHarness& game, int id);

// The pixels near the colour in a box of the frame (left, top inclusive;
// right, bottom exclusive), clipped to the frame.
int pixelsNear(const GameHarness::Frame& picture, std::uint32_t rgb, int left, int top, int right, int bottom);
}
