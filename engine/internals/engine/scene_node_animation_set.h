#pragma once

#include "engine/internals/animation/animation_set.h"

class SceneNode;

using SceneNodeAnimationSetBase = AnimationSet<SceneNode>;
using SceneNodeAnimationSetPtr = boost::intrusive_ptr<AnimationSet<SceneNode>>;
using SceneNodeAnimationSetInst = AnimationSetInst<SceneNode>;
using SceneNodeAnimationSetInstPtr = boost::intrusive_ptr<AnimationSetInst<SceneNode>>;
using SceneNodeAnimationSetCallback = AnimationSetCallback<SceneNode>;

// The set restored from node records: it knows the appliers that records
// store by id (position, rotation, alpha3d, camera_fov).
class SceneNodeAnimationSet : public AnimationSet<SceneNode>
{
public:
    explicit SceneNodeAnimationSet(const CrcString& name) : AnimationSet<SceneNode>(name) {}

    const Applier* createApplier(int id) const override;
};
