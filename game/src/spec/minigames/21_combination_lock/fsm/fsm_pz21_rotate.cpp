/*
 * Turns the vertical travel of a held mouse button into rolls of one drum. Every move passes
 * turnDisc the distance since lastPos_ in digits; it rolls the held drum first and then the
 * followers that carryTurn reports, all through the same Puzzle calls. The state leaves for Idle
 * on release, and for Init when a roll that changed a digit leaves the lock solved. The drum stays
 * marked as grabbed from construction to destruction.
 */
#include "game/src/spec/minigames/21_combination_lock/fsm/fsm_pz21_rotate.h"

#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21.h"
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21_drum.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"

#include "fini/fsm.h"
#include "fini/state_registration.h"

#include <iterator>

namespace FsmStates::LocationStates::Puzzles::CombinationLock
{
namespace
{
const Fini::StateRegistration<Rotate> rotateRegistration;

const CrcString carriedOffReactive = reactiveId("combination_lock", "drum_carried_off");
// Units the cursor moves per digit.
constexpr float unitsPerDigit = 20.0f;

const char* const clickSounds[] = {
    "/sound/sfx/minigames/pz21_combination_lock/sfx_lock_disc_1",
    "/sound/sfx/minigames/pz21_combination_lock/sfx_lock_disc_2",
    "/sound/sfx/minigames/pz21_combination_lock/sfx_lock_disc_3",
    "/sound/sfx/minigames/pz21_combination_lock/sfx_lock_disc_4",
};

// A disc without configured digits counts as not right here, so it can't trigger the tooltip,
// whereas Model::isSolved passes over it.
bool isRight(const Gamecore::Puzzles::CombinationLock::Model& model, std::uint32_t disc)
{
    const auto& rotations = model.getConfig().getRotations();
    return disc < rotations.size() && model.getDigit(disc) == rotations[disc].final;
}

const Rotate::Parameters& parameters(const Fini::Fsm& fsm)
{
    // Used when the machine holds no parameters: cursor 0,0 and disc 0. It is static so that the
    // returned reference stays valid.
    static const Rotate::Parameters none;
    const Rotate::Parameters* given = fsm.getParameters<Rotate::Parameters>();
    return given ? *given : none;
}
}

Rotate::Rotate()
    : puzzle_(ancestor<Puzzle>()), lastPos_(float(parameters(getFsm()).x), float(parameters(getFsm()).y)),
      discIndex_(parameters(getFsm()).disc)
{
    puzzle_.setGrabbed(discIndex_, true);
}

Rotate::~Rotate()
{
    puzzle_.setGrabbed(discIndex_, false);
}

void Rotate::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Rotate, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

bool Rotate::turnDisc(float delta)
{
    namespace Drum = Gamecore::Puzzles::CombinationLock::Drum;
    Gamecore::Puzzles::CombinationLock::Model& model = puzzle_.model();
    const std::uint32_t old = model.getDigit(discIndex_);
    bool changed = puzzle_.setDiscNumber(discIndex_, Drum::roll(puzzle_.getDiscNumber(discIndex_), delta));
    // Clicks once per move at most, and only for the held drum: 1 to 1.25 is silent, 1.25 to 1.5
    // shows 2 and clicks.
    if (model.getDigit(discIndex_) != old && discIndex_ < std::size(clickSounds))
        puzzle_.playSound(clickSounds[discIndex_]);
    Gamecore::Puzzles::Discs::carryTurn(
        model.getConfig().getDependences(), discIndex_, delta, [&](std::uint32_t follower, float roll) {
            // Must be read before the roll: the tooltip is for a follower that leaves its final
            // digit, not for one already off it.
            const bool wasRight = isRight(model, follower);
            changed |= puzzle_.setDiscNumber(follower, Drum::roll(puzzle_.getDiscNumber(follower), roll));
            if (wasRight && !isRight(model, follower))
                postEvent(TopmostBubbleEvents::ShowReactiveTooltip(carriedOffReactive));
        });
    return changed;
}

Fini::Result Rotate::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
        return transit<Idle>();
    if (event.kind != FsmEvents::MouseEvent::Move)
        return Fini::Result::unhandled();
    const Vector2 cursor(float(event.x), float(event.y));
    // Moving from y 384 to 389 gives 5 / 20 = 0.25 digits.
    if (turnDisc((cursor.y - lastPos_.y) / unitsPerDigit) && puzzle_.model().isSolved())
        return transit<Init>();
    lastPos_ = cursor;
    return Fini::Result::handled();
}

Fini::Result Rotate::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}
}
