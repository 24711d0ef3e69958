#pragma once

#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19.h"

#include "fini/event.h"
#include "fini/state_impl.h"

namespace FsmStates::LocationStates::Puzzles::DiscTelephone
{
// The wrong call: the word is cleared while its sound plays, then play goes on.
class WrongCombination : public Fini::State<Puzzle, WrongCombination, 0>
{
public:
    struct EventGoToInitState : Fini::EventTyped<EventGoToInitState>
    {
    };

    WrongCombination();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const EventGoToInitState& event);

private:
    Puzzle& puzzle_;
    int wrongCallSfx_ = 0;
};
}
