#pragma once

#include "fsm/location/puzzles/minigame_base.h"
#include "spec/location/location.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::LocationStates::Puzzles::SimpleSafe
{
// The simple safe until its play arrives: skipping solves it, and once
// solved it waits the configured idle time, finishes and returns to the
// location.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const GameEvents::SkipMinigame& event);

private:
    // Counts the idle time after solving down; at its end finishes the model
    // and leaves.
    void updateSolved(float dt);
};
}
