#pragma once

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/location_base.h"

#include "fini/ex/state_impl.h"

namespace Gamecore
{
class SpecModel;
}

namespace FsmStates
{
// The product's location state, region 0 of the gameplay state. It shows the
// HUD's side panels and Velto's sections as the model says, and hands the
// cursor to the ether's drifting round, whose objects slow near it.
class Location : public Fini::Ex::DefaultState<Gameplay, Location, 0, LocationBase>
{
public:
    static void declare(Fini::StateDesc& desc);

    // Tried before the base's own reaction, which it then runs.
    Fini::Result react(const FsmEvents::MouseEvent& event);

protected:
    void onInitHudSectionStates(Gamecore::Section* section) override;

private:
    // Asked anew each time: loading a game replaces the model under this state.
    Gamecore::SpecModel& getSpecModel() const;
};
}
