/*
 * Fades out the from view with a wobble while particles spawn at the state's locator. The
 * instances share one animation set, and doStart adds a playing instance of it to the view's
 * controller. When that ends, the callback hides the view and sets done_, which the following
 * update turns into onFinish.
 */
#include "game/src/gamecore/transfer_hob_disappear.h"

#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/helpers/game_helpers.h"
#include "game/src/helpers/particle_set.h"
#include "engine/internals/logger/logger.h"

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
namespace
{
constexpr const char* kFoundParticles = "/particles/hob/hob_found.pset";
constexpr int kWobbleKeys = 10;
constexpr float kWobbleAmplitude = 0.03f;

SceneNodeAnimationSetPtr buildAnimationSet()
{
    SceneNodeAnimationSetPtr set = new SceneNodeAnimationSet(CrcString("hob_disappear"));
    Helpers::addLinearFadeOutAnimation(*set, 1.0f, 1.0f, 0.0f, 1);

    // A wobble around the object's scale that dies down over the fade.
    boost::intrusive_ptr<AnimationKeysFloat> wobble = new AnimationKeysFloat;
    wobble->setInterpolator(AnimationKeysInterpolatorCatmullRom<float>::instance());
    for (int i = 0; i < kWobbleKeys; ++i)
    {
        const float fraction = float(i) / float(kWobbleKeys);
        const float sign = i % 2 == 0 ? -1.0f : 1.0f;
        // Keys swing below and above 1 by a shrinking amount: key 0 is 0.97, key 1 is 1.027, key 2
        // is 0.976, and the last, key 9 at 0.9, is 1.003.
        wobble->insertKey(1.0f + sign * kWobbleAmplitude * (1.0f - fraction), fraction, false);
    }
    set->addAnimation(wobble, 1, false, 0.0f, 1.0f, &SceneObject2dScaleApplier::instance());
    return set;
}
}

const SceneNodeAnimationSetPtr& HobDisappear::getAnimationSet()
{
    // Built once for the program; transfers are made on the loading thread.
    static const SceneNodeAnimationSetPtr set = buildAnimationSet();
    return set;
}

HobDisappear::HobDisappear()
{
    // Builds the shared set while the transfer is being made, so the first start doesn't have to.
    getAnimationSet();
}

void HobDisappear::doStart(ExploreObject& object, const std::string& from, const std::string& /*to*/)
{
    // A true left from an earlier run would finish this one on its first update.
    done_ = false;
    ExploreObjectState* state = getState(object, from);
    if (!state)
        return;
    SceneNode* root = state->getRoot();
    if (!root)
        return;
    root->setEnabled(true);
    const SceneNodeAnimationSetPtr& set = getAnimationSet();
    // Passing this makes onAnimationFinished the callback. The set is played without looping,
    // because its end is what completes the run.
    root->getAnimationController().addAnimationSet(set->createInst(*root, this), 1.0f);
    root->getAnimationController().playAnimationSet(set.get(), false);

    // The sparkle is optional: without a particle set or a locator the fade still runs.
    if (const ParticleSetPtr particles = ParticleSet::createFromFile(kFoundParticles))
        if (SceneNode* locator = state->getLocator())
            particles->spawn(locator->getWorldPosition(), root->getScene());
}

void HobDisappear::onAnimationFinished(SceneNodeAnimationSetInst& instance, SceneNode& node)
{
    node.setEnabled(false);
    // doStart adds an instance on each run, so the one that ended is taken off here.
    node.getAnimationController().removeAnimationSet(&instance.getSet());
    done_ = true;
}

void HobDisappear::doUpdate(float /*dt*/)
{
    if (done_)
        onFinish();
}

void HobDisappear::doInterrupt()
{
    // The disappearance completes on its own: its callback hides the node.
    ORB_NOENTRY();
}
}
