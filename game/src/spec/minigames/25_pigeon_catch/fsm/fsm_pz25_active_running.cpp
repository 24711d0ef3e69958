/*
 * Plays one move of the pigeon, from the hex in the model to the target in the state's parameters.
 * The constructor works out a turn and a slide, updates advance them, and once both have arrived
 * the hop animations start. The last of these to finish posts EventContinue, whose reaction
 * changes the model and passes on to Init. A move that cannot be shown skips to that same event,
 * so the model is changed in one place.
 */
#include "game/src/spec/minigames/25_pigeon_catch/fsm/fsm_pz25_active_running.h"

#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25.h"

#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/scalar_functions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FsmStates::LocationStates::Puzzles::PigeonCatch::ActiveStates
{
namespace
{
using Gamecore::Puzzles::PigeonCatch::Config;
using Model = Gamecore::Puzzles::PigeonCatch::Model;

constexpr float pi = std::numbers::pi_v<float>;
constexpr float fullTurn = 2.0f * pi;

const Fini::StateRegistration<Running> runningRegistration;

const char* const runningTooltip = "_pz25_";

Vector3 flat(const Vector3& position)
{
    return Vector3(position.x, position.y, 0.0f);
}

Vector3 normalized(Vector3 value)
{
    value.normalizeFast();
    return value;
}

// A speed the file leaves at 0 or below would never arrive: such a change is made at once.
template <class T>
void startChange(ValueChanger<T>& changer, const T& from, const T& to, float speed)
{
    // NaN fails the comparison and infinity fails isfinite, so both take the other branch, where
    // start and target are the same value.
    if (speed > 0.0f && std::isfinite(speed))
        changer.init(from, to, speed);
    else
        changer.init(to, to, 1.0f);
}
}

// newAngle_ starts as the present heading. prepareMove gives up before it assigns a new one, so a
// move made at once changes the hex and keeps the heading.
Running::Running()
    : puzzle_(ancestor<Puzzle>()), target_(getFsm().getParameters<Parameters>()->target),
      newAngle_(puzzle_.model().getPigeonAngle())
{
    pigeonNodeIdle_ = puzzle_.getPigeonNode();
    pigeonNodeIdleShadow_ = puzzle_.getPigeonShadowNode();
    if (!prepareMove())
    {
        // Nothing could end the move: it is made at once.
        postEvent(EventContinue());
        // Keeps the update reaction from posting the event a second time.
        commitPosted_ = true;
    }
}

void Running::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Running, FsmEvents::Update, LocationEvents::UpdateCursor, LocationEvents::MouseEvent,
                       LocationEvents::UpdateCursorTooltip, EventContinue>(desc);
}

// Picks the hop that points nearest to the target, then splits the rest of the way: the turn
// brings the hop's direction onto the line of travel, and the slide covers the distance the hop
// does not. It must run before the model moves, since the start hex is read from there.
bool Running::prepareMove()
{
    const Model& model = puzzle_.model();
    const SceneObject2d* from = puzzle_.findHexMask(model.getPigeonPos());
    const SceneObject2d* to = puzzle_.findHexMask(target_);
    if (!pigeonNodeIdle_ || !pigeonNodeIdleShadow_ || !from || !to)
        return false;
    const Config& config = model.getConfig();
    const Vector3 d = flat(to->getPosition()) - flat(from->getPosition());
    const Vector3 dN = normalized(d);
    const Quaternion& q = pigeonNodeIdle_->getRotation();
    // The configured offsets belong to an unturned pigeon. Turning them by its rotation makes them
    // comparable with d.
    const Vector3 vCcw = q.rotate(Vector3(config.getCcwAnimOffset().x, config.getCcwAnimOffset().y, 0.0f));
    const Vector3 vCw = q.rotate(Vector3(config.getCwAnimOffset().x, config.getCwAnimOffset().y, 0.0f));
    const Vector3 nCcw = normalized(vCcw);
    const Vector3 nCw = normalized(vCw);
    // The larger dot product means the smaller angle; a tie goes to the counter-clockwise hop.
    const bool clockwise = Math::dot(dN, nCw) > Math::dot(dN, nCcw);
    animNodes_ = clockwise ? &puzzle_.getCwAnimNodes() : &puzzle_.getCcwAnimNodes();
    if (animNodes_->empty())
        return false;
    const float rotation = clockwise ? config.getCwAnimRotation() : config.getCcwAnimRotation();
    const Vector3& v = clockwise ? vCw : vCcw;
    const Vector3& n = clockwise ? nCw : nCcw;

    // The fast normalisation can leave a product slightly above 1, for which acos would give NaN.
    float angleDelta = std::acos(std::clamp(Math::dot(dN, n), -1.0f, 1.0f));
    // A NaN passes through clamp unchanged; taking it as no turn keeps it out of the saved
    // heading.
    if (!std::isfinite(angleDelta))
        angleDelta = 0.0f;
    // acos gives no sign. With n = (1, 0) and dN = (0, -1) the cross product is -1, so the turn is
    // -pi/2.
    if (Math::cross(n, dN).z < 0.0f)
        angleDelta = -angleDelta;
    ORB_CHECK((angleDelta >= -pi) && (angleDelta <= pi));
    const float a0 = model.getPigeonAngle();
    // The hop's own rotation counts for the final heading but not for turn_, because the animation
    // shows that part itself.
    newAngle_ = Math::periodicMod(a0 + angleDelta + rotation, fullTurn);
    startChange(turn_, Vector1(a0), Vector1(a0 + angleDelta), config.getExtraRotateSpeed());
    const Vector3 s = pigeonNodeIdle_->getPosition();
    // For hexes 50 apart and a hop of 10 the pigeon slides about 40.
    startChange(slide_, s, s + dN * (d.length() - v.length()), config.getExtraOffsetSpeed());
    return true;
}

Fini::Result Running::react(const FsmEvents::Update& event)
{
    if (!pigeonNodeIdle_ || !pigeonNodeIdleShadow_)
    {
        if (!commitPosted_)
            postEvent(EventContinue());
        commitPosted_ = true;
        return Fini::Result::unhandled();
    }
    if (animationStarted_ || commitPosted_)
        return Fini::Result::unhandled();
    const std::lock_guard lock(puzzle_.viewLock());
    // Turn and slide advance side by side, and the hop waits for the slower one.
    if (turn_.current_ != turn_.target_)
    {
        turn_.update(event.dt);
        pigeonNodeIdle_->setRotation(Quaternion::fromRotationZ(turn_.current_.x));
    }
    if ((slide_.current_ - slide_.target_).lengthSquared() > 0.0f)
    {
        slide_.update(event.dt);
        const Vector3& at = pigeonNodeIdle_->getPosition();
        pigeonNodeIdle_->setPosition(Vector3(slide_.current_.x, slide_.current_.y, at.z));
    }
    if (turn_.current_ == turn_.target_ && (slide_.current_ - slide_.target_).lengthSquared() <= 0.0f)
        startAnimation();
    return Fini::Result::unhandled();
}

void Running::startAnimation()
{
    animationStarted_ = true;
    numAnimsLeft_ = 0;
    for (SceneObject2d* object : *animNodes_)
    {
        ORB_CHECK_AS(object, "obj");
        if (!object)
            continue;
        object->setVisible(true);
        for (auto& slot : object->getAnimationController().getSlots())
        {
            if (!slot)
                continue;
            // An object may have several animations, and the move lasts until all that were
            // counted here have finished.
            ++numAnimsLeft_;
            SceneNodeAnimationSetInst& animation = *slot->instance;
            animation.setTime(0.0f);
            animation.getCallbacks().add(*this);
            animation.setLooped(false);
            animation.setPlaying(true);
        }
    }
    if (numAnimsLeft_ == 0)
    {
        // Objects without animations would never end the move.
        postEvent(EventContinue());
        commitPosted_ = true;
        return;
    }
    // Hidden only once some animation is running, since the end of the last one brings the pigeon
    // back.
    pigeonNodeIdle_->setAlphaBase(0.0f);
    pigeonNodeIdleShadow_->setAlphaBase(0.0f);
}

void Running::onAnimationFinished(SceneNodeAnimationSetInst&, SceneNode&)
{
    ORB_CHECK(pigeonNodeIdle_ && pigeonNodeIdleShadow_);
    ORB_CHECK(numAnimsLeft_ > 0);
    // The decrement stands last so that a count of 0 cannot wrap round. Calls before the last one
    // stop here.
    if (!pigeonNodeIdle_ || !pigeonNodeIdleShadow_ || numAnimsLeft_ == 0 || --numAnimsLeft_ > 0)
        return;
    const std::lock_guard lock(puzzle_.viewLock());
    for (SceneObject2d* object : *animNodes_)
    {
        if (!object)
            continue;
        for (auto& slot : object->getAnimationController().getSlots())
            if (slot)
                slot->instance->setTime(0.0f);
        object->setVisible(false);
    }
    pigeonNodeIdle_->setAlphaBase(1.0f);
    pigeonNodeIdleShadow_->setAlphaBase(1.0f);
    // The hop moved only the animated objects, so the pigeon itself still has to be put on the
    // target's centre.
    if (const SceneObject2d* mask = puzzle_.findHexMask(target_))
    {
        const Vector3& at = mask->getPosition();
        pigeonNodeIdle_->setPosition(Vector3(at.x, at.y, pigeonNodeIdle_->getPosition().z));
        pigeonNodeIdle_->setRotation(Quaternion::fromRotationZ(turn_.current_.x));
    }
    postEvent(EventContinue());
    commitPosted_ = true;
}

Fini::Result Running::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = idleCursor();
    return Fini::Result::handled();
}

Fini::Result Running::react(const LocationEvents::UpdateCursorTooltip& event)
{
    event.tooltip->reset();
    *event.text = runningTooltip;
    return Fini::Result::handled();
}

// Until this event arrives, hints and saves see the pigeon on the hex it is leaving.
Fini::Result Running::react(const EventContinue&)
{
    Model& model = puzzle_.model();
    model.movePigeon(target_);
    model.setPigeonAngle(newAngle_);
    return transit<Init>();
}
}
