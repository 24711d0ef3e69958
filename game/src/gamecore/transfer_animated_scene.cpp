/*
 * Plays a scene of its own, built from the goto element, while an object leaves a state. initView
 * builds it under root_, doStart attaches it to the parent of the from view and starts its sets,
 * and doUpdate waits first for the sets and then for the particles before it detaches the scene
 * and finishes. One scene serves run after run; an interrupt throws it away and builds another,
 * which is why viewParent_ is remembered.
 */
#include "game/src/gamecore/transfer_animated_scene.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "game/src/helpers/scene_helpers.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
namespace
{
const CrcString kAnimSetName("anim");
}

// Copies the element, so buildRoot can read it again later without depending on the lifetime of
// the caller's XML document.
AnimatedScene::AnimatedScene(const TiXmlElement& gotoElement, std::string sectionFile,
                             std::vector<std::string> animations)
    : element_(std::make_unique<TiXmlElement>(gotoElement)), sectionFile_(std::move(sectionFile)),
      animations_(animations.begin(), animations.end())
{
}

AnimatedScene::~AnimatedScene()
{
    if (root_)
    {
        ORB_NOENTRY();
        deinitView();
    }
}

void AnimatedScene::initView(SceneNode& parent)
{
    ORB_CHECK(!root_);
    // A second call keeps the existing scene, as overwriting root_ would lose the pointer needed
    // to destroy it.
    if (root_)
        return;
    viewParent_ = &parent;
    buildRoot();
}

void AnimatedScene::buildRoot()
{
    root_ = viewParent_->getScene().createNode(CrcString(""));
    try
    {
        Helpers::attachScenesFromXml(nullptr, *element_, *root_, sectionFile_);
    }
    catch (const TiXmlExt::Exception&)
    {
        // Already logged by the reader; the scenes attached so far stay.
    }
}

void AnimatedScene::deinitView()
{
    viewParent_ = nullptr;
    ORB_CHECK(root_);
    if (!root_)
        return;
    if (root_->getParent())
        root_->detach();
    root_->markForDestruction();
    root_ = nullptr;
}

void AnimatedScene::doStart(ExploreObject& object, const std::string& from, const std::string& /*to*/)
{
    SceneNode* stateRoot = getStateRoot(object, from);
    if (!stateRoot)
        return;
    ORB_CHECK(stateRoot->getParent());
    ORB_CHECK(root_);
    if (!stateRoot->getParent() || !root_)
        return;
    stateRoot->getParent()->attachChild(*root_);
    // The previous run left this true, and doUpdate would then skip the wait for the animations.
    animationsDone_ = false;
    playFromStart(kAnimSetName);
    ParticleMesh::setEmittingRecursive(*root_, true);
    for (const CrcString& animation : animations_)
        playFromStart(animation);
}

void AnimatedScene::playFromStart(const CrcString& name)
{
    // The scene is kept between runs: a set that ended there starts over.
    root_->setAnimationSetTime(name, 0.0f);
    root_->playAnimationSetRecursive(name, false, true);
}

bool AnimatedScene::isAnyAnimationPlaying() const
{
    if (root_->isAnimationSetPlaying(kAnimSetName))
        return true;
    for (const CrcString& animation : animations_)
        if (root_->isAnimationSetPlaying(animation))
            return true;
    return false;
}

void AnimatedScene::doUpdate(float /*dt*/)
{
    ORB_CHECK(root_);
    if (!root_)
        return;
    if (!animationsDone_)
    {
        if (isAnyAnimationPlaying())
            return;
        // Emission stops once, when the last set has ended. From then on animationsDone_ leads
        // each update straight to the particle test, so particles already in the air can die out.
        ParticleMesh::setEmittingRecursive(*root_, false);
        animationsDone_ = true;
    }
    // Hidden nodes count as finished.
    if (!ParticleMesh::noParticlesAliveRecursive(*root_, true))
        return;
    // Kept for the next run.
    if (root_->getParent())
        root_->detach();
    onFinish();
}

void AnimatedScene::doInterrupt()
{
    ORB_CHECK(root_);
    if (!root_)
        return;
    root_->markForDestruction();
    root_ = nullptr;
    // A fresh view at once, so the next run and deinitView find one.
    if (viewParent_)
        buildRoot();
}
}
