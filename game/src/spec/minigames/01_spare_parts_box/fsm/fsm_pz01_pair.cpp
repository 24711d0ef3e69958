/*
 * Drives what is seen of one pair: each part has a plain node and a chosen look, and picking a
 * part swaps which of the two is visible. choose() and unchoose() make the swap, while
 * playLocked() starts a shake whose end update() notices, clearing both choices. Completion goes
 * through startVanishing(), after which update() has to run each frame to fade the looks, or
 * through setDone(), which skips the fade. Nothing here sets open_ back to true, so a closed pair
 * stays closed.
 */
#include "game/src/spec/minigames/01_spare_parts_box/fsm/fsm_pz01_pair.h"

#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

#include <algorithm>

namespace FsmStates::LocationStates::Puzzles::SparePartsBox
{
namespace
{
void show(SceneObject2d& object, bool shown)
{
    object.setVisible(shown);
}

bool playsAnyAnimation(const SceneNode& node)
{
    const auto& slots = node.getAnimationController().getSlots();
    return std::any_of(slots.begin(), slots.end(),
                       [](const auto& slot) { return slot && slot->instance->isPlaying(); });
}
}

Pair::Pair(Part first, Part second, const AnimationSetMan::SetPtr& lockedAnimation)
    : parts_{std::move(first), std::move(second)}, lockedAnimation_(lockedAnimation),
      alpha_(Vector1(1.0f), Vector1(1.0f), 1.0f)
{
    for (Part& part : parts_)
    {
        show(*part.node, true);
        show(*part.chosenLook, false);
        part.chosenLook->getAnimationController().addAnimationSet(
            lockedAnimation_->createInst(*part.chosenLook, nullptr), 1.0f);
    }
}

Pair::~Pair() = default;

std::optional<Pair::Side> Pair::sideOf(const SceneObject2d* object) const
{
    // Closing a pair leaves chosen_ as it was and the plain node matches even while hidden, so a
    // side returned here does not mean the pair is open.
    for (const Side side : {First, Second})
        if (object == parts_[side].node || (chosen_[side] && object == parts_[side].chosenLook))
            return side;
    return std::nullopt;
}

bool Pair::takesClicks() const
{
    return open_ && !playsAnyAnimation(*parts_[First].chosenLook) && !playsAnyAnimation(*parts_[Second].chosenLook);
}

void Pair::choose(Side side)
{
    chosen_[side] = true;
    show(*parts_[side].chosenLook, true);
    show(*parts_[side].node, false);
}

void Pair::unchoose(Side side)
{
    chosen_[side] = false;
    show(*parts_[side].chosenLook, false);
    // Stops the shake on both looks, whereas the dust below is switched off for this side alone.
    stopLockedAnimation();
    show(*parts_[side].node, true);
    ParticleMesh::setEmittingRecursive(*parts_[side].wrongParticles, false);
}

void Pair::unchooseBoth()
{
    unchoose(First);
    unchoose(Second);
}

void Pair::playLocked(Side side)
{
    parts_[side].chosenLook->getAnimationController().playAnimationSet(lockedAnimation_.get(), false);
    // Lets update() tell a shake that has ended from one that never began. The look is not shown
    // here, so choose() has to come first for the shake to be seen.
    lockedPlaying_ = true;
    ParticleMesh::setEmittingRecursive(*parts_[side].wrongParticles, true);
}

void Pair::hideAll()
{
    open_ = false;
    for (Part& part : parts_)
    {
        show(*part.node, false);
        show(*part.chosenLook, false);
    }
    stopLockedAnimation();
}

void Pair::startVanishing()
{
    alpha_.setTarget(Vector1(0.0f), false);
    open_ = false;
    for (Part& part : parts_)
    {
        show(*part.node, false);
        show(*part.chosenLook, true);
        // A part skipped while it shook would raise dust for good.
        ParticleMesh::setEmittingRecursive(*part.wrongParticles, false);
        ParticleMesh::setEmittingRecursive(*part.rightParticles, true);
    }
}

void Pair::setDone()
{
    open_ = false;
    alpha_.setTarget(Vector1(0.0f), true);
    for (Part& part : parts_)
    {
        show(*part.node, false);
        show(*part.chosenLook, false);
    }
    stopLockedAnimation();
}

void Pair::stopLockedAnimation()
{
    for (Part& part : parts_)
    {
        SceneNode::Controller& controller = part.chosenLook->getAnimationController();
        controller.stopAnimationSet(lockedAnimation_.get());
        // Evaluating at time 0 puts the look back in the animation's starting pose instead of
        // wherever the shake was stopped.
        controller.evaluateAnimation(lockedAnimation_.get(), 0.0f);
    }
    lockedPlaying_ = false;
}

void Pair::removeAnimations()
{
    for (Part& part : parts_)
        part.chosenLook->getAnimationController().removeAllAnimationSets();
}

bool Pair::isLockedPlaying() const
{
    return std::any_of(parts_.begin(), parts_.end(), [this](const Part& part) {
        const SceneNode::AnimationEntry* entry = part.chosenLook->findAnimationSetEntry(lockedAnimation_->getName());
        return entry && entry->instance->isPlaying();
    });
}

void Pair::update(float dt)
{
    if (lockedPlaying_ && !isLockedPlaying())
    {
        stopLockedAnimation();
        unchooseBoth();
    }
    // Only a running fade gets past this: target 0 and opacity still above 0. At one unit per
    // second, a dt of 0.25 takes opacity from 1 to 0.75.
    if (alpha_.target_.x != 0.0f || !(alpha_.current_.x > 0.0f))
        return;
    alpha_.update(dt);
    for (Part& part : parts_)
        part.chosenLook->setAlphaBase(alpha_.current_.x);
    if (alpha_.isFinished(0.0f))
    {
        hideAll();
        for (Part& part : parts_)
            ParticleMesh::setEmittingRecursive(*part.rightParticles, false);
        return;
    }
    for (Part& part : parts_)
    {
        // Repeated each frame because startVanishing() lets a running shake go on: when that ends,
        // unchooseBoth() above hides the looks and shows the nodes in mid-fade.
        show(*part.node, false);
        show(*part.chosenLook, true);
    }
}
}
