#include "spec/hud/hints.h"

#include "fsm/hud/hints_closed.h"
#include "fsm/hud/hints_open.h"
#include "fsm/root_base.h"
#include "gamecore/reversible_animation.h"

#include "engine/gui/gui_manager.h"
#include "engine/scene2d.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "helpers/particle_set.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Hints> hintsRegistration;
}

void Hints::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Hints, HudEvents::PlayHintVfx, HudEvents::PlayTransitHintVfx>(desc);
}

Fini::Result Hints::react(const HudEvents::PlayHintVfx& event)
{
    if (event.screenPosition)
        playParticles((*event.screenPosition)[0], (*event.screenPosition)[1]);
    return Fini::Result::handled();
}

Fini::Result Hints::react(const HudEvents::PlayTransitHintVfx& event)
{
    playParticles(event.x, event.y);
    return Fini::Result::handled();
}

void Hints::playParticles(float x, float y)
{
    // A set that does not load has been reported by the reader.
    if (const ParticleSetPtr particles = ParticleSet::createFromFile(getHud().getRoot().getConfig().hintsParticleSet_))
        particles->spawn(Vector3(x, y, 0.0f), getHud().getGui().getScene());
}
}
