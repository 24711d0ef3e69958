#pragma once

#include "fsm/gameplay.h"
#include "fsm/gameplay_events.h"

#include "fini/state_impl.h"

#include <string>
#include <vector>

// In a region of its own below the gameplay state, after the location play's
// probe: notes the gameplay fade's posted events that reach it, in order, by name.
class GameplayProbe
    : public Fini::DefaultState<FsmStates::Gameplay, GameplayProbe, FsmStates::Gameplay::regionCount + 1>
{
public:
    static std::vector<std::string>& seen();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameplayEvents::FadeInFinished&) { return note("FadeInFinished"); }
    Fini::Result react(const GameplayEvents::FadeOutFinished&) { return note("FadeOutFinished"); }
    Fini::Result react(const GameplayEvents::ForceRemoveFade&) { return note("ForceRemoveFade"); }

private:
    static Fini::Result note(const char* name);
};
