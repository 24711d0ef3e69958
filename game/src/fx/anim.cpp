#include "game/src/fx/anim.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"

namespace Fx
{
Anim::Anim(SceneNode& node, const std::string& animationSetName) : node_(node)
{
    // The manager answers its default set for a name it cannot load.
    const SceneNodeAnimationSetPtr set = AnimationSetMan::instance()->loadAnimationSet(animationSetName);
    animSetInst_ = set->createInst(node, this);
    node.getAnimationController().addAnimationSet(animSetInst_, 1.0f);
    node.getAnimationController().playAnimationSet(set->getName(), false);
}

Anim::~Anim()
{
    // Unlinked before the instance goes, so that an instance dying with this
    // reference cannot call back into a half-destroyed object.
    disconnectAll();
}

void Anim::checkOwnInstance(const SceneNodeAnimationSetInst& instance) const
{
    ORB_CHECK(&instance == animSetInst_.get());
}

void Anim::onAnimationFinished(SceneNodeAnimationSetInst& instance, SceneNode&)
{
    checkOwnInstance(instance);
    listeners_.processCallbacks(&AnimCallback::onAnimEnded, *this);
    // The node goes at its scene's next update, parent or not: this runs
    // inside the node's own update. The instance keeps itself alive while it
    // notifies, so this object may still release it.
    node_.markForDestruction();
    delete this;
}

void Anim::onAnimationInterrupted(SceneNodeAnimationSetInst& instance, SceneNode&)
{
    checkOwnInstance(instance);
    listeners_.processCallbacks(&AnimCallback::onAnimEnded, *this);
    delete this;
}
}
