#pragma once

#include "fsm/hud/hints_base.h"
#include "fsm/hud/hud_events.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
// The product's hint bottle. Its look is still to come: for now it keeps the
// base's bare bottle and shows a hint by playing the "hints" particle set
// where the hint points.
class Hints : public Fini::Ex::DefaultState<Hud, Hints, HudBase::HintsRegion, HintsBase>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::PlayHintVfx& event);
    Fini::Result react(const HudEvents::PlayTransitHintVfx& event);

private:
    // At a point of the HUD's logical screen.
    void playParticles(float x, float y);
};
}
