#pragma once

#include "engine/internals/animation/animation_controller.h"
#include "engine/internals/tinyxml_ext/crc_string.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serializable.h"

#include <boost/intrusive/list.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Scene;
class SceneNodeComponent;
class SceneObject2d;

enum SceneNodeType : int
{
    SNT_Node = 1,
    SNT_Camera = 2,
    SNT_CameraPerspective = 3,
    SNT_CameraOrtho = 4,
    SNT_Bone = 6,
    SNT_Object2d = 8,
    SNT_Patch2d = 9,
};

struct SceneNodeListHookTag;
using SceneNodeListHook = boost::intrusive::list_base_hook<boost::intrusive::tag<SceneNodeListHookTag>,
                                                           boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

// A colour word whose alpha byte is scaled by an opacity; RGB stays.
uint32_t multiplyColourAlpha(uint32_t argb, float opacity);

// An element of a scene graph: a local transform with per-frame animation
// additions, a lazily refreshed world transform, owned children and owned
// components. Nodes belong to one scene for their whole life.
class SceneNode : public SceneNodeListHook, public Serializable
{
public:
    using ChildList = boost::intrusive::list<SceneNode, boost::intrusive::base_hook<SceneNodeListHook>,
                                             boost::intrusive::constant_time_size<false>>;
    using ClonePairs = std::vector<std::pair<const SceneNode*, SceneNode*>>;
    using Components = std::vector<SceneNodeComponent*>;
    using Controller = AnimationController<SceneNode>;
    using AnimationEntry = Controller::Entry;

    SceneNode(Scene& scene, const CrcString& name);
    SceneNode(const SceneNode& source, Scene& scene);
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;
    virtual ~SceneNode();

    // Loading factory used by node records.
    static SceneNode* create(Scene& scene, SerializeArchive& arc);

    // Per-frame operations driven by the scene. A handler called from inside
    // them (an animation notice, a component) may destroy its source, such as
    // its animation instance, a set or itself: the dispatchers notice and stop
    // touching it. The node itself is never deleted inside its own update: a
    // handler marks it, and the scene deletes it at its next update.
    virtual void update(float dt);
    virtual void updateComponents(float dt);
    virtual void postUpdate(float dt) {}
    virtual void updateBeforeRender() {}
    virtual bool isDirty() const { return dirty_; }

    virtual int getType() const { return SNT_Node; }
    virtual SceneNode* cloneSelf(Scene& scene) const;
    virtual void linkClone(const ClonePairs& pairs) {}
    virtual SceneObject2d* asObject2d() { return nullptr; }
    virtual void refresh();
    virtual void onRefreshed() {}
    virtual void setParent(SceneNode* parent) { parent_ = parent; }
    virtual void clearParent() { parent_ = nullptr; }
    virtual void preAnimate(float dt) {}
    virtual void postAnimate(float dt) {}
    virtual void onCreated() {}
    virtual void resetAnimAdditions();

    void serialize(SerializeArchive& arc) override;

    // Tree.
    void attachChild(SceneNode& child);
    SceneNode& detach();
    SceneNode* getParent() const { return parent_; }
    Scene& getScene() const { return *scene_; }
    ChildList& getChildren() { return children_; }
    const ChildList& getChildren() const { return children_; }

    // Components; the node owns them.
    SceneNodeComponent* attachComponent(SceneNodeComponent* component);
    SceneNodeComponent* removeComponent(size_t index);
    void detachComponent(SceneNodeComponent* component);
    const Components& getComponents() const { return components_; }
    void notifyComponentsRefreshed();

    // Deleted by the scene's next update, before any node is updated, with
    // or without a parent; the scene's world is only flagged.
    void markForDestruction();
    bool isMarkedForDestruction() const { return markedForDestruction_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setDirty() { dirty_ = true; }

    const CrcString& getName() const { return name_; }
    void setName(const CrcString& name) { name_ = name; }

    // Lookups, pre-order from this node.
    SceneNode* findNode(const CrcString& name);
    void findAllNodes(const CrcString& name, std::vector<SceneNode*>& out);
    void collectNodesMatching(const std::string& prefix, std::vector<SceneNode*>& out);
    void collectSubtree(std::vector<SceneNode*>& out);
    size_t countSubtree() const;
    size_t countSubtreeNotMarked() const;

    // Deep copy of the subtree into a scene, not attached anywhere.
    SceneNode* clone(Scene& scene) const;

    Controller& getAnimationController() { return animationController_; }
    const Controller& getAnimationController() const { return animationController_; }
    AnimationEntry* findAnimationSetEntry(const CrcString& name) { return animationController_.findAnimationSet(name); }

    // Animation sets on the subtree, by instance name; the counts are of the
    // nodes that have the set.
    unsigned playAnimationSetRecursive(const CrcString& name, std::optional<bool> looped, bool forward = true);
    unsigned stopAnimationSetRecursive(const CrcString& name);
    void removeAnimationSetsRecursive();
    unsigned setAnimationSetTime(const CrcString& name, float time);
    bool isAnimationSetPlaying(const CrcString& name);
    void linkAnimationSetsRecursive(const CrcString& name, const CrcString& alias);

    void setRenderableOpacityRecursive(float value);
    void setRenderableOpacityAdditionRecursive(float value);
    void resetAnimAdditionsRecursive(bool onlyDirty);
    void refreshRecursive();

    // Local transform; every writer marks the node dirty.
    const Quaternion& getRotation() const { return rotation_; }
    void setRotation(const Quaternion& rotation)
    {
        rotation_ = rotation;
        dirty_ = true;
    }
    const Vector3& getPosition() const { return position_; }
    void setPosition(const Vector3& position)
    {
        position_ = position;
        dirty_ = true;
    }
    const Vector3& getWorldOffset() const { return worldOffset_; }
    void setWorldOffset(const Vector3& offset);
    float getScale() const { return scale_; }
    void setScale(float scale);
    const Quaternion& getRotationAddition() const { return rotationAddition_; }
    void setRotationAddition(const Quaternion& addition);
    const Vector3& getPositionAddition() const { return positionAddition_; }
    void setPositionAddition(const Vector3& addition);
    float getScaleAddition() const { return scaleAddition_; }
    void setScaleAddition(float addition);
    bool getRoundWorldXY() const { return roundWorldXY_; }
    void setRoundWorldXY(bool round);

    // Cached by refresh.
    const Quaternion& getWorldRotation() const { return worldRotation_; }
    const Vector3& getWorldPosition() const { return worldPosition_; }
    float getWorldScale() const { return worldScale_; }
    const Matrix44& getWorldMatrix() const { return worldMatrix_; }

private:
    SceneNode* cloneRecursive(Scene& scene, ClonePairs& pairs) const;
    void linkCloneRecursive(const ClonePairs& pairs);
    void serializeComponents(SerializeArchive& arc);
    void serializeAnimationController(SerializeArchive& arc);
    void serializeChildren(SerializeArchive& arc);

    Scene* scene_;
    SceneNode* parent_ = nullptr;
    Quaternion rotationAddition_;
    Vector3 positionAddition_;
    Vector3 worldOffset_;
    float scale_ = 1.0f;
    float scaleAddition_ = 1.0f;
    Quaternion worldRotation_;
    Vector3 worldPosition_;
    float worldScale_ = 1.0f;
    bool roundWorldXY_ = false;
    Matrix44 worldMatrix_;
    bool enabled_ = true;
    bool markedForDestruction_ = false;
    CrcString name_;
    ChildList children_;
    // What an animated frame writes, beside the controller that writes it:
    // a few cache lines a node instead of most of it.
    Quaternion rotation_;
    Vector3 position_;
    bool dirty_ = true;
    Components components_;
    // Last, so that it goes first: its instances may tell listeners about
    // the node as it goes.
    Controller animationController_;
};
