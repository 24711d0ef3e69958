/*
 * Turns the disc while the button is held. Mouse moves become angle steps about the disc's centre,
 * which are added to angle_ within the grabbed hole's limit and shown through Puzzle; updates
 * derive the rolling sound's volume from that angle. On release the angle and slot are handed to
 * DiscRotationBack, which decides whether the turn counts.
 */
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19_disc_rotation.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19_disc_rotation_back.h"
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19.h"

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"

namespace FsmStates::LocationStates::Puzzles::DiscTelephone
{
namespace
{
const Fini::StateRegistration<DiscRotation> discRotationRegistration;

constexpr const char* rollingUpSound = "/sound/sfx/minigames/pz19_disc_telephone/sfx_phone_disc_rolling_up";

std::optional<std::uint32_t> grabbedSlot(const Fini::Fsm& fsm)
{
    const DiscRotation::Parameters* given = fsm.getParameters<DiscRotation::Parameters>();
    return given ? given->slot : std::nullopt;
}
}

// Without a slot the stop of slot 0 limits the turn, while slot_ stays empty so that the release
// dials nothing. slot_ must stay declared before slotIndex_, which is initialised from it.
DiscRotation::DiscRotation() : puzzle_(ancestor<Puzzle>()), slot_(grabbedSlot(getFsm())), slotIndex_(slot_.value_or(0))
{
    // The press itself is not passed on, so the turn is measured from where the mouse is now.
    turn_.startAt(puzzle_.getGame().getRoot().getMousePos());
    rollingSfx_ = puzzle_.playSound(rollingUpSound, true);
    // volume_ is still 0 here: the loop starts silent and the updates set its loudness.
    puzzle_.getGame().getRoot().setSfxVolume(rollingSfx_, volume_);
}

DiscRotation::~DiscRotation()
{
    puzzle_.stopSound(rollingSfx_);
}

void DiscRotation::declare(Fini::StateDesc& desc)
{
    // QueryExitCurrentSection is answered as handled and nothing more, which keeps the player in
    // the section while the disc is held.
    Fini::addReactions<DiscRotation, LocationEvents::MouseEvent, FsmEvents::Update, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result DiscRotation::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        getFsm().setParameters(DiscRotationBack::Parameters{angle_, slot_});
        return transit<DiscRotationBack>();
    }
    if (event.kind != FsmEvents::MouseEvent::Move)
        return Fini::Result::unhandled();
    const std::optional<float> step = turn_.moveTo(puzzle_.getDiscCentre(), Vector2(float(event.x), float(event.y)));
    const float stopDeg = puzzle_.model().getConfig().getSlotMaxAngleDeg(slotIndex_);
    // The stop is in degrees but angle_ is in radians: a stop of 114 degrees holds the disc at
    // about 1.99. A move that yields no step counts as 0.
    angle_ = Gamecore::Puzzles::DiscTelephone::turnDisc(angle_, step.value_or(0.0f), stopDeg);
    puzzle_.setDiscAngle(angle_);
    return Fini::Result::handled();
}

Fini::Result DiscRotation::react(const FsmEvents::Update& event)
{
    volume_ = rolling_.update(angle_, event.dt);
    puzzle_.getGame().getRoot().setSfxVolume(rollingSfx_, volume_);
    return Fini::Result::unhandled();
}

Fini::Result DiscRotation::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}
}
