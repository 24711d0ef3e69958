#pragma once

#include "engine/internals/engine/scene_node_animation_set.h"
#include "game/src/fx/anim_callback.h"

#include <string>

class SceneNode;

namespace Fx
{
// Plays a named animation set once on a node, then flags the node for
// destruction and deletes itself. Create it with new and keep no pointer.
class Anim : public SceneNodeAnimationSetCallback
{
public:
    Anim(SceneNode& node, const std::string& animationSetName);
    Anim(const Anim&) = delete;
    Anim& operator=(const Anim&) = delete;
    ~Anim() override;

    void onAnimationFinished(SceneNodeAnimationSetInst& instance, SceneNode& node) override;
    void onAnimationInterrupted(SceneNodeAnimationSetInst& instance, SceneNode& node) override;

    CallbackSystem<AnimCallback>& getListeners() { return listeners_; }
    SceneNode& getNode() const { return node_; }

private:
    void checkOwnInstance(const SceneNodeAnimationSetInst& instance) const;

    SceneNode& node_;
    SceneNodeAnimationSetInstPtr animSetInst_;
    CallbackSystem<AnimCallback> listeners_;
};
}
