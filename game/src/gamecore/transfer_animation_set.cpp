/*
 * Animates the departing view on a clone, so the set is never added to the original's nodes.
 * initView loads the set; doStart clones the from view, attaches the clone beside it and starts
 * the set on it. numAnimations_ links the rest: each start adds one, each onAnimationFinished
 * takes one away, and the update that finds zero drops the clone and finishes.
 */
#include "game/src/gamecore/transfer_animation_set.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
namespace
{
const CrcString kMaskName("_mask");
}

AnimationSetTransfer::AnimationSetTransfer(std::string animationSetPath)
    : animationSetPath_(std::move(animationSetPath))
{
}

AnimationSetTransfer::~AnimationSetTransfer() = default;

void AnimationSetTransfer::initView(SceneNode& /*parent*/)
{
    animSet_ = AnimationSetMan::instance()->loadAnimationSet(animationSetPath_);
}

void AnimationSetTransfer::deinitView()
{
    animSet_.reset();
}

void AnimationSetTransfer::doStart(ExploreObject& object, const std::string& from, const std::string& /*to*/)
{
    ORB_CHECK(animSet_);
    stateRoot_ = getStateRoot(object, from);
    numAnimations_ = 0;
    if (!animSet_ || !stateRoot_)
        return;
    ORB_CHECK(stateRoot_->getParent());
    if (!stateRoot_->getParent())
        return;
    animRoot_ = stateRoot_->clone(stateRoot_->getScene());
    // Has to come before playOnTopObjects, or it would also remove the set added there.
    animRoot_->removeAnimationSetsRecursive();
    stateRoot_->getParent()->attachChild(*animRoot_);
    animRoot_->setEnabled(true);
    playOnTopObjects(*animRoot_);
}

void AnimationSetTransfer::playOnTopObjects(SceneNode& node)
{
    // A match ends the descent: a 2D object with two 2D children counts as one animation, not
    // three. A node that fails the test is passed over, but its children are still searched.
    if (!node.isMarkedForDestruction() && node.getName() != kMaskName && node.asObject2d())
    {
        SceneNode::Controller& controller = node.getAnimationController();
        controller.addAnimationSet(animSet_->createInst(node, this), 1.0f);
        controller.playAnimationSet(animSet_.get(), animSet_->isLooped());
        ++numAnimations_;
        return;
    }
    for (SceneNode& child : node.getChildren())
        playOnTopObjects(child);
}

void AnimationSetTransfer::onAnimationFinished(SceneNodeAnimationSetInst& /*instance*/, SceneNode& /*node*/)
{
    ORB_CHECK(numAnimations_ > 0);
    if (numAnimations_ > 0)
        --numAnimations_;
}

void AnimationSetTransfer::doUpdate(float /*dt*/)
{
    // A run that started no animation has a count of zero too, so it ends on its first update.
    if (numAnimations_ != 0)
        return;
    doInterrupt();
    onFinish();
}

void AnimationSetTransfer::doInterrupt()
{
    ORB_CHECK(animRoot_);
    if (animRoot_)
    {
        // Hidden first: without a parent the flag deletes it at once.
        animRoot_->setEnabled(false);
        animRoot_->markForDestruction();
    }
    stateRoot_ = nullptr;
    animRoot_ = nullptr;
}
}
