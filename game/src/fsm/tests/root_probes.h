#pragma once

#include "game/src/spec/root.h"
#include "game/testing/game_harness.h"

// One probe as the initial state of each of the root's three regions.
struct RegionProbe0 : Harness::ProbeState<FsmStates::Root, RegionProbe0, 0>
{
    static constexpr const char* name = "r0";
};
struct RegionProbe1 : Harness::ProbeState<FsmStates::Root, RegionProbe1, 1>
{
    static constexpr const char* name = "r1";
};
struct RegionProbe2 : Harness::ProbeState<FsmStates::Root, RegionProbe2, 2>
{
    static constexpr const char* name = "r2";
};

// Forgets what the probes were told to do and makes them the regions' initial states.
void resetProbes();
