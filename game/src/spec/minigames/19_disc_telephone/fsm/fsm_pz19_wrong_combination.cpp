/*
 * Keeps the player waiting while the wrong-call sound plays, with the dialled word cleared, then
 * returns to Init through an event posted to itself.
 */
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19_wrong_combination.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19.h"

#include "fini/reaction.h"
#include "fini/state_registration.h"

namespace FsmStates::LocationStates::Puzzles::DiscTelephone
{
namespace
{
const Fini::StateRegistration<WrongCombination> wrongCombinationRegistration;

constexpr const char* wrongCallSound = "/sound/sfx/minigames/pz19_disc_telephone/sfx_phone_wrong_call";
}

WrongCombination::WrongCombination() : puzzle_(ancestor<Puzzle>())
{
    wrongCallSfx_ = puzzle_.playSound(wrongCallSound);
}

void WrongCombination::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<WrongCombination, FsmEvents::Update, EventGoToInitState>(desc);
}

Fini::Result WrongCombination::react(const FsmEvents::Update&)
{
    // Done in the update and not in the constructor, so the wrong word is still in the model on
    // entry and goes with the first update.
    puzzle_.model().clearDialling();
    puzzle_.updateText();
    // The sound's own length sets the wait; there is no timer.
    if (!puzzle_.getGame().getRoot().isSfxPlaying(wrongCallSfx_))
        postEvent(EventGoToInitState());
    return Fini::Result::unhandled();
}

Fini::Result WrongCombination::react(const EventGoToInitState&)
{
    return transit<Init>();
}
}
