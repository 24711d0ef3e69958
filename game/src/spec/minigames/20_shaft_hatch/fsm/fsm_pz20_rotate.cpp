#include "game/src/spec/minigames/20_shaft_hatch/fsm/fsm_pz20_rotate.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20.h"

#include "fini/fsm.h"
#include "fini/state_registration.h"

namespace FsmStates::LocationStates::Puzzles::ShaftHatch
{
namespace
{
const Fini::StateRegistration<Rotate> rotateRegistration;

constexpr float soundFade = 0.3f;

// By disc; disc 0 is never turned by hand.
const char* const turningSounds[] = {
    nullptr,
    "/sound/sfx/minigames/pz20_shaft_hatch/sfx_hatch_disc_3",
    "/sound/sfx/minigames/pz20_shaft_hatch/sfx_hatch_disc_2",
    "/sound/sfx/minigames/pz20_shaft_hatch/sfx_hatch_disc_1",
};

const Rotate::Parameters& parameters(const Fini::Fsm& fsm)
{
    static const Rotate::Parameters none;
    const Rotate::Parameters* given = fsm.getParameters<Rotate::Parameters>();
    return given ? *given : none;
}
}

Rotate::Rotate() : puzzle_(ancestor<Puzzle>()), discIndex_(parameters(getFsm()).disc)
{
    const Parameters& grabbed = parameters(getFsm());
    turn_.startAt(Vector2(float(grabbed.x), float(grabbed.y)));
}

Rotate::~Rotate()
{
    if (soundId_)
        puzzle_.getGame().getRoot().stopSfx(*soundId_, soundFade);
}

void Rotate::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Rotate, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result Rotate::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
        return transit<Idle>();
    if (event.kind != FsmEvents::MouseEvent::Move)
        return Fini::Result::unhandled();
    const std::optional<float> step =
        turn_.moveTo(puzzle_.getDiscCenter(discIndex_), Vector2(float(event.x), float(event.y)));
    if (!step)
        return Fini::Result::unhandled();

    RootBase& root = puzzle_.getGame().getRoot();
    const char* sound = discIndex_ < std::size(turningSounds) ? turningSounds[discIndex_] : nullptr;
    if (!soundId_ && *step != 0.0f && sound)
        soundId_ = root.playSfx(sound, false, true);
    else if (soundId_ && *step == 0.0f)
    {
        root.stopSfx(*soundId_, soundFade);
        soundId_.reset();
    }

    Gamecore::Puzzles::ShaftHatch::Model& model = puzzle_.model();
    model.turnDiscTo(discIndex_, model.getAngle(discIndex_) + *step);
    puzzle_.updateDiscs();
    puzzle_.hideHintOnceInPlace();
    if (model.isSolved())
        return transit<Init>();
    return Fini::Result::handled();
}

Fini::Result Rotate::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}
}
