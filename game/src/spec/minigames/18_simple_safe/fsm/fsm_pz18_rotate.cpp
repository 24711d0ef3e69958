/*
 * Follows the cursor round the handle while the button is held and turns its movement into clicks
 * from position to position. The exact angle gathers in angle_, while position_ is the last
 * position clicked to and turnDir_ the direction of the turn under way. A turn is judged through
 * Puzzle::commitTurn when it reverses, when the button is released or when the handle rests on the
 * step's position. Between those moments the model is only read.
 */
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18_rotate.h"

#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"

#include "engine/internals/engine/scene_object2d.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/math/scalar_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace FsmStates::LocationStates::Puzzles::SimpleSafe
{
namespace
{
using Gamecore::Puzzles::SimpleSafe::handlePositions;
using Gamecore::Puzzles::SimpleSafe::RD_CCW;
using Gamecore::Puzzles::SimpleSafe::RD_CW;

const Fini::StateRegistration<Rotate> rotateRegistration;

const char* const clickSound = "/sound/sfx/minigames/pz18_simple_safe/sfx_safe_rotate";
constexpr float fullTurn = 6.2831855f;
// With 60 positions this is about 0.105 radians, or 6 degrees.
constexpr float positionAngle = fullTurn / float(handlePositions);
// Once on the step's position, turning on takes this many positions to click past it.
constexpr int targetHold = 3;
// Resting this long on the step's position completes it.
constexpr float settleTime = 1.0f;

const Rotate::Parameters& parameters(const Fini::Fsm& fsm)
{
    // Static, so the reference returned stays valid when no parameters were set.
    static const Rotate::Parameters none;
    const Rotate::Parameters* given = fsm.getParameters<Rotate::Parameters>();
    return given ? *given : none;
}
}

Rotate::Rotate() : puzzle_(ancestor<Puzzle>())
{
    const Parameters& entry = parameters(getFsm());
    turn_.startAt(entry.cursor);
    turnDir_ = entry.dir;
    position_ = int(puzzle_.model().getRotation());
    // Starts from the model's position, so the turn goes on from where the last one was judged.
    angle_ = Math::periodicMod(float(position_) * positionAngle, fullTurn);
}

void Rotate::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Rotate, LocationEvents::MouseEvent, FsmEvents::Update, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result Rotate::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        // Without a direction there is no turn to judge: the handle never clicked, or resting on
        // the step has already completed it.
        if (turnDir_)
            puzzle_.commitTurn(*turnDir_, std::uint32_t(position_));
        return transit<Init>();
    }
    if (event.kind != FsmEvents::MouseEvent::Move)
        return Fini::Result::unhandled();
    return moveTo(Vector2(float(event.x), float(event.y)));
}

Fini::Result Rotate::moveTo(const Vector2& cursor)
{
    const SceneObject2d* handle = puzzle_.handle();
    const Vector2 centre = handle ? Vector2(handle->getWorldPosition().x, handle->getWorldPosition().y) : Vector2(0, 0);
    const std::optional<float> turned = turn_.moveTo(centre, cursor);
    if (!turned)
        return Fini::Result::unhandled();

    const float total = angle_ + *turned;
    // -1 or 60 when the turn crosses position 0.
    const int newPosition = int(std::floor(total / positionAngle));
    // Kept even when no click follows, so that small movements add up to one.
    angle_ = Math::periodicMod(total, fullTurn);
    // Compared before wrapping: going from 59 to 60 is clockwise, although the handle then stands
    // at 0.
    const RotationDir dir = position_ >= newPosition ? RD_CCW : RD_CW;
    // On the step's position 20, turning on in the same direction to 21 or 22 does nothing, and 23
    // clicks. Turning back needs only one position.
    const int threshold = onTarget_ && turnDir_ == dir ? targetHold : 1;
    if (std::abs(position_ - newPosition) < threshold)
        return Fini::Result::handled();

    puzzle_.playSound(clickSound);
    settleTimer_ = settleTime;
    // Rounding could give 60 for an angle just short of a full turn, so the result is held to the
    // last position.
    const int under = std::min(int(angle_ / positionAngle), int(handlePositions) - 1);
    Gamecore::Puzzles::SimpleSafe::Model& model = puzzle_.model();
    if (!turnDir_)
    {
        position_ = under;
        turnDir_ = dir;
    }
    else if (*turnDir_ == dir)
    {
        position_ = under;
        onTarget_ = model.isCurrentStep(dir, std::uint32_t(position_));
    }
    else
    {
        // Turned back: the turn that ended at the old position is judged.
        puzzle_.commitTurn(*turnDir_, std::uint32_t(position_));
        // The reversal may have completed the last step; the new turn is then dropped.
        if (model.isSolved())
            return transit<Init>();
        position_ = under;
        turnDir_ = dir;
        onTarget_ = model.isCurrentStep(dir, std::uint32_t(position_));
    }
    // Comes after commitTurn, whose redraw puts the handle at the model's position.
    puzzle_.setHandleRotation(std::uint32_t(under));
    return Fini::Result::handled();
}

Fini::Result Rotate::react(const FsmEvents::Update& event)
{
    settleTimer_ -= event.dt;
    if (settleTimer_ < 0.0f && turnDir_ && puzzle_.model().isCurrentStep(*turnDir_, std::uint32_t(position_)))
    {
        puzzle_.commitTurn(*turnDir_, std::uint32_t(position_));
        // Cleared so that the release does not judge the same turn a second time; the next click
        // begins a new one.
        turnDir_.reset();
    }
    return Fini::Result::unhandled();
}

Fini::Result Rotate::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}
}
