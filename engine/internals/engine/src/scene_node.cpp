/*
 * Implements a tree of scene nodes in which a parent owns its children and its components. Setters
 * and animations change local values and raise a dirty flag; refresh then combines the base
 * values, the animation additions and the parent's world transform into this node's world
 * transform, and flags the children. A parent therefore has to be refreshed before its children.
 * Destruction is often deferred by a mark, and the scene's count of marked nodes is kept in step
 * wherever a mark is set, copied, loaded or dropped. Cloning and serialization both walk the whole
 * subtree.
 */
#include "engine/internals/engine/scene_node.h"

#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_utils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// These are the neutral additions that resetAnimAdditions goes back to, so a default Quaternion
// has to be the identity and a default Vector3 zero.
const Quaternion kIdentityRotation;
const Vector3 kZero;

float roundHalfAwayFromZero(float v)
{
    // Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The floor form
    // alone would turn -2.5 into -2.
    return v >= 0.0f ? std::floor(v + 0.5f) : std::ceil(v - 0.5f);
}

// S x R x T for row vectors: scaled rotation rows, translation in row 3.
Matrix44 composeWorldMatrix(float scale, const Quaternion& rotation, const Vector3& position)
{
    Matrix44 m = Matrix44::fromQuaternion(rotation);
    // Only the rotation part is scaled. The translation is already in world units, because refresh
    // applies the parent's scale to the local position.
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned col = 0; col < 3; ++col)
            m(row, col) *= scale;
    m(3, 0) = position.x;
    m(3, 1) = position.y;
    m(3, 2) = position.z;
    return m;
}

// Every component and child entry starts with its type id: a count the
// remaining data cannot hold is damage.
void checkEntryCount(SerializeArchive& arc, uint32_t count, const char* what)
{
    if (count <= arc.maxValuesLeft())
        return;
    ORB_LOG_ERROR("SceneNode::serialize - %u %s stored, more than the data can hold", count, what);
    throw SerializeUtils::Exception();
}
} // namespace

uint32_t multiplyColourAlpha(uint32_t argb, float opacity)
{
    // Only the top byte changes, and the result is truncated: alpha 0xFF with opacity 0.5 gives
    // 127.5, stored as 127 (0x7F).
    const float alpha = float(argb >> 24) / 255.0f;
    const uint32_t scaled = static_cast<uint32_t>(255.0f * (alpha * opacity));
    return (argb & 0x00FFFFFFu) | ((scaled & 0xFFu) << 24);
}

SceneNode::SceneNode(Scene& scene, const CrcString& name) : scene_(&scene), name_(name), animationController_(*this) {}

// Copies this node alone, without parent or children; cloneRecursive attaches the copied children.
// The list hook starts fresh, so the copy is not linked into the source's list.
SceneNode::SceneNode(const SceneNode& source, Scene& scene)
    : SceneNodeListHook(), Serializable(), scene_(&scene), rotationAddition_(source.rotationAddition_),
      positionAddition_(source.positionAddition_), worldOffset_(source.worldOffset_), scale_(source.scale_),
      scaleAddition_(source.scaleAddition_), worldRotation_(source.worldRotation_),
      worldPosition_(source.worldPosition_), worldScale_(source.worldScale_), enabled_(source.enabled_),
      markedForDestruction_(source.markedForDestruction_), name_(source.name_), rotation_(source.rotation_),
      position_(source.position_), animationController_(*this)
{
    // The mark is copied with the other state, so the target scene has to count it: the copy's
    // destructor will take it off that scene's count again.
    if (markedForDestruction_)
        scene.countMarked();
    animationController_.copy(source.animationController_, *this);
    for (const SceneNodeComponent* component : source.components_)
        if (component->isCloneable())
            attachComponent(component->clone());
}

SceneNode::~SceneNode()
{
    // Each child is detached before it is deleted, which shortens the list and leaves the child's
    // destructor with no parent to detach from.
    while (!children_.empty())
    {
        SceneNode& child = children_.back();
        child.detach();
        delete &child;
    }
    if (parent_)
        detach();
    // Taking components from the end means erase has nothing to shift, and each one loses its
    // owner before it is deleted.
    while (!components_.empty())
        delete removeComponent(components_.size() - 1);
    if (markedForDestruction_)
        scene_->forgetMarked(*this);
}

SceneNode* SceneNode::create(Scene& scene, SerializeArchive& arc)
{
    ORB_CHECK(arc.isLoading());
    // A damaged record throws: the half-read node goes with it.
    auto node = std::make_unique<SceneNode>(scene, CrcString(""));
    arc % static_cast<Serializable&>(*node);
    node->onCreated();
    return node.release();
}

void SceneNode::update(float dt)
{
    // The refresh comes last so that values changed by the animation or by the two hooks reach the
    // world transform in the same update.
    preAnimate(dt);
    animationController_.update(dt);
    postAnimate(dt);
    refresh();
}

void SceneNode::updateComponents(float dt)
{
    // Updating and deleting are separate passes, because erasing inside the first loop would
    // invalidate its iterators. The second runs backwards so that a removal does not move entries
    // still to be tested: with entries 1 and 2 of three marked, 2 goes first and 1 keeps its
    // index.
    for (SceneNodeComponent* component : components_)
        component->update(dt);
    for (size_t i = components_.size(); i-- > 0;)
        if (components_[i]->isMarkedForDestruction())
            delete removeComponent(i);
}

SceneNode* SceneNode::cloneSelf(Scene& scene) const
{
    return new SceneNode(*this, scene);
}

void SceneNode::refresh()
{
    // A clean node keeps its world values. A change in the parent gets here through the flag that
    // the parent's refresh sets on its children.
    if (!dirty_)
        return;
    const Quaternion localRotation = Quaternion::multiply(rotationAddition_, rotation_);
    const Vector3 localPosition = position_ + positionAddition_;
    // Direct children of the scene's world node are treated as roots: they do not inherit the
    // world node's own transform.
    if (parent_ && parent_ != &scene_->getWorld())
    {
        // The local position is scaled and rotated by the parent, while worldOffset_ is added as
        // it is. With an unrotated parent at x = 10 and scale 2, a local x of 3 and an offset of 1
        // give 10 + 1 + 6 = 17.
        worldRotation_ = Quaternion::multiply(localRotation, parent_->worldRotation_);
        worldPosition_ = parent_->worldPosition_ + worldOffset_ +
                         parent_->worldRotation_.rotate(localPosition * parent_->worldScale_);
        worldScale_ = scaleAddition_ * scale_ * parent_->worldScale_;
    }
    else
    {
        worldRotation_ = localRotation;
        worldPosition_ = localPosition + worldOffset_;
        worldScale_ = scaleAddition_ * scale_;
    }
    // Rounding comes before the matrix is built and before the children read this position, so
    // they are placed relative to the rounded point.
    if (roundWorldXY_)
    {
        worldPosition_.x = roundHalfAwayFromZero(worldPosition_.x);
        worldPosition_.y = roundHalfAwayFromZero(worldPosition_.y);
    }
    worldMatrix_ = composeWorldMatrix(worldScale_, worldRotation_, worldPosition_);
    notifyComponentsRefreshed();
    onRefreshed();
    // The children are only flagged here; refreshRecursive or their own update does the work
    // later.
    for (SceneNode& child : children_)
        child.dirty_ = true;
    // Cleared last, so a flag raised on this node by the component or onRefreshed calls above does
    // not survive the refresh.
    dirty_ = false;
}

void SceneNode::notifyComponentsRefreshed()
{
    for (SceneNodeComponent* component : components_)
        component->onNodeRefreshed();
}

void SceneNode::resetAnimAdditions()
{
    // Several appliers add or multiply onto the current addition, so without this reset their
    // values would pile up from frame to frame. The setters compare first, so a node already at
    // neutral does not become dirty. The base values and worldOffset_ stay untouched.
    setRotationAddition(kIdentityRotation);
    setPositionAddition(kZero);
    setScaleAddition(1.0f);
    for (SceneNodeComponent* component : components_)
    {
        ORB_CHECK(component);
        if (!component)
            continue;
        if (RenderableComponent* renderable = component->asRenderable())
            renderable->setOpacityFactor(1.0f);
    }
}

void SceneNode::attachChild(SceneNode& child)
{
    // The child must belong to the same scene and have no parent. From here on this node owns it
    // and deletes it in its destructor.
    ORB_CHECK(child.scene_ == scene_);
    ORB_CHECK(!child.parent_);
    // A node without a parent can still sit in another list. Its hook can be in one list at a
    // time, so it has to leave that one first.
    if (child.is_linked())
        child.unlink();
    children_.push_back(child);
    child.setParent(this);
}

SceneNode& SceneNode::detach()
{
    // Afterwards no parent owns the node: the caller has to attach it again or delete it. The
    // reference returned allows this to be chained.
    ORB_CHECK(parent_);
    if (parent_)
    {
        unlink();
        clearParent();
    }
    return *this;
}

SceneNodeComponent* SceneNode::attachComponent(SceneNodeComponent* component)
{
    // The node takes ownership and deletes the component in its destructor. Duplicates are not
    // tested for, so the same component must not be attached twice.
    components_.push_back(component);
    component->setOwner(this);
    return component;
}

SceneNodeComponent* SceneNode::removeComponent(size_t index)
{
    // The index must be below the component count. Ownership passes to the caller, which is why
    // the destructor and updateComponents delete the result.
    SceneNodeComponent* component = components_[index];
    components_.erase(components_.begin() + std::ptrdiff_t(index));
    component->clearOwner();
    return component;
}

void SceneNode::detachComponent(SceneNodeComponent* component)
{
    // This releases the component without deleting it, so the caller has to keep the pointer. A
    // component that is not attached here is an error and changes nothing.
    const auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end())
    {
        ORB_NOENTRY();
        return;
    }
    removeComponent(size_t(it - components_.begin()));
}

void SceneNode::markForDestruction()
{
    // The scene is told before the flag is set, so marking a node twice counts it once.
    if (!markedForDestruction_)
        scene_->countMarked();
    markedForDestruction_ = true;
    // A node without a parent cannot be reached from the world node, so it is handed to the scene
    // for deletion. The world node itself has no parent either and is exempt.
    if (!parent_ && this != &scene_->getWorld())
        scene_->deleteLater(*this);
}

void SceneNode::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Enabling forces the next refresh to recompute the transform; disabling leaves the world
    // values as they are.
    if (enabled)
        dirty_ = true;
}

SceneNode* SceneNode::findNode(const CrcString& name)
{
    // The search is depth-first and starts with this node, so among equal names the ancestor or
    // the earlier branch wins. No match gives null.
    if (name_ == name)
        return this;
    for (SceneNode& child : children_)
        if (SceneNode* found = child.findNode(name))
            return found;
    return nullptr;
}

void SceneNode::findAllNodes(const CrcString& name, std::vector<SceneNode*>& out)
{
    if (name_ == name)
        out.push_back(this);
    for (SceneNode& child : children_)
        child.findAllNodes(name, out);
}

void SceneNode::collectNodesMatching(const std::string& prefix, std::vector<SceneNode*>& out)
{
    // The prefix "arm" matches "arm" and "arm_left" but not "ar". An empty prefix matches all
    // nodes of the subtree.
    if (name_.text.compare(0, prefix.size(), prefix) == 0)
        out.push_back(this);
    for (SceneNode& child : children_)
        child.collectNodesMatching(prefix, out);
}

void SceneNode::collectSubtree(std::vector<SceneNode*>& out)
{
    // A marked node cuts off its whole branch, even children that are not marked themselves.
    // countSubtreeNotMarked follows the same rule, so it gives the number of nodes collected here.
    if (markedForDestruction_)
        return;
    out.push_back(this);
    for (SceneNode& child : children_)
        child.collectSubtree(out);
}

size_t SceneNode::countSubtree() const
{
    size_t count = 1;
    for (const SceneNode& child : children_)
        count += child.countSubtree();
    return count;
}

size_t SceneNode::countSubtreeNotMarked() const
{
    if (markedForDestruction_)
        return 0;
    size_t count = 1;
    for (const SceneNode& child : children_)
        count += child.countSubtreeNotMarked();
    return count;
}

SceneNode* SceneNode::clone(Scene& scene) const
{
    // Cloning takes two passes: the first copies all nodes and records original and copy as pairs,
    // the second links the copies. Linking has to wait, since a node may need the copy of one that
    // is created after it. The returned root has no parent, and the caller owns it.
    ClonePairs pairs;
    // countSubtree includes marked nodes, and cloneRecursive copies them too, so the reserved size
    // fits exactly.
    pairs.reserve(countSubtree());
    SceneNode* copy = cloneRecursive(scene, pairs);
    copy->linkCloneRecursive(pairs);
    return copy;
}

SceneNode* SceneNode::cloneRecursive(Scene& scene, ClonePairs& pairs) const
{
    SceneNode* copy = cloneSelf(scene);
    pairs.emplace_back(this, copy);
    for (const SceneNode& child : children_)
        copy->attachChild(*child.cloneRecursive(scene, pairs));
    return copy;
}

void SceneNode::linkCloneRecursive(const ClonePairs& pairs)
{
    linkClone(pairs);
    for (SceneNodeComponent* component : components_)
        component->link(pairs);
    for (SceneNode& child : children_)
        child.linkCloneRecursive(pairs);
}

unsigned SceneNode::playAnimationSetRecursive(const CrcString& name, std::optional<bool> looped, bool forward)
{
    // The result is the number of nodes in the subtree whose controller accepted the request; zero
    // means that none did.
    unsigned count = animationController_.playAnimationSet(name, looped, forward) ? 1 : 0;
    for (SceneNode& child : children_)
        count += child.playAnimationSetRecursive(name, looped, forward);
    return count;
}

unsigned SceneNode::stopAnimationSetRecursive(const CrcString& name)
{
    unsigned count = 0;
    // A node counts when it has the set, whether or not it was playing.
    if (AnimationEntry* entry = findAnimationSetEntry(name))
    {
        entry->instance->setPlaying(false);
        ++count;
    }
    for (SceneNode& child : children_)
        count += child.stopAnimationSetRecursive(name);
    return count;
}

void SceneNode::removeAnimationSetsRecursive()
{
    animationController_.removeAllAnimationSets();
    for (SceneNode& child : children_)
        child.removeAnimationSetsRecursive();
}

unsigned SceneNode::setAnimationSetTime(const CrcString& name, float time)
{
    unsigned count = 0;
    if (AnimationEntry* entry = findAnimationSetEntry(name))
    {
        entry->instance->setTime(time);
        // The flag makes the next refresh recompute the node, which a change of time alone would
        // not request here.
        dirty_ = true;
        ++count;
    }
    for (SceneNode& child : children_)
        count += child.setAnimationSetTime(name, time);
    return count;
}

bool SceneNode::isAnimationSetPlaying(const CrcString& name)
{
    if (AnimationEntry* entry = findAnimationSetEntry(name); entry && entry->instance->isPlaying())
        return true;
    for (SceneNode& child : children_)
        if (child.isAnimationSetPlaying(name))
            return true;
    return false;
}

void SceneNode::linkAnimationSetsRecursive(const CrcString& name, const CrcString& alias)
{
    if (AnimationEntry* entry = findAnimationSetEntry(name))
        entry->instance->setAlias(alias);
    for (SceneNode& child : children_)
        child.linkAnimationSetsRecursive(name, alias);
}

void SceneNode::setRenderableOpacityRecursive(float value)
{
    for (SceneNodeComponent* component : components_)
        if (RenderableComponent* renderable = component->asRenderable())
            renderable->setOpacity(value);
    for (SceneNode& child : children_)
        child.setRenderableOpacityRecursive(value);
}

void SceneNode::setRenderableOpacityAdditionRecursive(float value)
{
    // This sets the factor that resetAnimAdditions puts back to 1, while
    // setRenderableOpacityRecursive sets the base opacity, which that reset leaves alone.
    for (SceneNodeComponent* component : components_)
        if (RenderableComponent* renderable = component->asRenderable())
            renderable->setOpacityFactor(value);
    for (SceneNode& child : children_)
        child.setRenderableOpacityAdditionRecursive(value);
}

void SceneNode::resetAnimAdditionsRecursive(bool onlyDirty)
{
    // With onlyDirty a clean node is left alone, but the walk still goes on to its children, since
    // a dirty node can sit below a clean one.
    if (!onlyDirty || isDirty())
        resetAnimAdditions();
    for (SceneNode& child : children_)
        child.resetAnimAdditionsRecursive(onlyDirty);
}

void SceneNode::refreshRecursive()
{
    // The parent has to go first: its refresh flags the children, and they read its world values.
    refresh();
    for (SceneNode& child : children_)
        child.refreshRecursive();
}

void SceneNode::setWorldOffset(const Vector3& offset)
{
    worldOffset_ = offset;
    dirty_ = true;
}

void SceneNode::setScale(float scale)
{
    scale_ = scale;
    dirty_ = true;
}

void SceneNode::setRotationAddition(const Quaternion& addition)
{
    // An equal value returns early so that resetting or reapplying the same addition every frame
    // does not force refreshes. The setters for position, scale and rounding below do the same.
    if (addition == rotationAddition_)
        return;
    rotationAddition_ = addition;
    dirty_ = true;
}

void SceneNode::setPositionAddition(const Vector3& addition)
{
    if (addition == positionAddition_)
        return;
    positionAddition_ = addition;
    dirty_ = true;
}

void SceneNode::setScaleAddition(float addition)
{
    if (addition == scaleAddition_)
        return;
    scaleAddition_ = addition;
    dirty_ = true;
}

void SceneNode::setRoundWorldXY(bool round)
{
    if (round == roundWorldXY_)
        return;
    roundWorldXY_ = round;
    dirty_ = true;
}

void SceneNode::serialize(SerializeArchive& arc)
{
    int version = 1;
    arc % version;
    // The order of these fields is the stored format and serves saving and loading alike, so it
    // cannot change without breaking existing archives.
    arc % rotation_ % rotationAddition_ % position_ % positionAddition_ % worldOffset_;
    arc % scale_ % scaleAddition_;
    arc % worldRotation_ % worldPosition_ % worldScale_;
    // Loading writes the flag directly and bypasses markForDestruction, so the scene's count is
    // corrected by comparing old and new. When saving, the flag does not change and neither branch
    // runs.
    const bool wasMarked = markedForDestruction_;
    arc % dirty_ % enabled_ % markedForDestruction_;
    if (markedForDestruction_ && !wasMarked)
        scene_->countMarked();
    else if (wasMarked && !markedForDestruction_)
        scene_->forgetMarked(*this);
    arc % name_;
    serializeComponents(arc);
    serializeAnimationController(arc);
    serializeChildren(arc);
}

void SceneNode::serializeComponents(SerializeArchive& arc)
{
    uint32_t count = uint32_t(components_.size());
    arc % count;
    if (arc.isSaving())
    {
        for (SceneNodeComponent* component : components_)
        {
            int typeId = component->getTypeId();
            arc % typeId;
            // The type id is written even for a component whose record is skipped. The loader
            // likewise reads the id and moves on, so count and data stay aligned.
            if (typeId == 4)
                arc % static_cast<Serializable&>(*component);
            else
                ORB_LOG(3, "Attempting to save unknown scene node component type. Skipping.");
        }
        return;
    }
    checkEntryCount(arc, count, "components");
    for (uint32_t i = 0; i < count; ++i)
    {
        int typeId = 0;
        arc % typeId;
        if (typeId != 4)
        {
            ORB_LOG(3, "Attempting to load unknown scene node component type. Skipping.");
            continue;
        }
        // The component stays in a unique_ptr until its record has been read, so a throw frees it;
        // attachComponent then takes it over.
        auto component = std::make_unique<MeshComponent>();
        arc % static_cast<Serializable&>(*component);
        attachComponent(component.release());
    }
}

// Slots go with a present flag each; a present slot as its enabled flag,
// its set's own record and its weight. Loaded sets are bound stopped at 0.
void SceneNode::serializeAnimationController(SerializeArchive& arc)
{
    Controller::Slots& slots = animationController_.getSlots();
    uint32_t count = uint32_t(slots.size());
    arc % count;
    if (arc.isLoading())
    {
        // The count is tested before the slots are cleared, so a refused count leaves the present
        // slots as they were.
        if (count > arc.maxValuesLeft())
        {
            ORB_LOG_ERROR("SceneNode::serialize - %u animation slots stored, more than the data can hold", count);
            throw SerializeUtils::Exception();
        }
        slots.clear();
        for (uint32_t i = 0; i < count; ++i)
        {
            bool present = false;
            arc % present;
            if (!present)
            {
                // Empty slots are kept so that the later ones retain their index.
                slots.emplace_back();
                continue;
            }
            Controller::Entry entry;
            arc % entry.enabled;
            // The set is read in full before an instance is made from it. The smart pointer frees
            // it if its record throws.
            boost::intrusive_ptr<SceneNodeAnimationSet> set = new SceneNodeAnimationSet(CrcString(""));
            arc % static_cast<Serializable&>(*set);
            arc % entry.weight;
            entry.instance = set->createInst(*this, nullptr);
            slots.emplace_back(std::move(entry));
        }
    }
    else
    {
        for (Controller::Slot& slot : slots)
        {
            bool present = slot.has_value();
            arc % present;
            if (!present)
                continue;
            arc % slot->enabled;
            arc % static_cast<Serializable&>(slot->instance->getSet());
            arc % slot->weight;
        }
    }
    // The local copy serves both directions: loading replaces it with the stored value, and saving
    // puts the same value back.
    bool controllerEnabled = animationController_.isEnabled();
    arc % controllerEnabled;
    animationController_.setEnabled(controllerEnabled);
}

void SceneNode::serializeChildren(SerializeArchive& arc)
{
    uint32_t count = 0;
    if (arc.isSaving())
        count = uint32_t(std::distance(children_.begin(), children_.end()));
    arc % count;
    if (arc.isSaving())
    {
        for (SceneNode& child : children_)
        {
            int typeId = child.getType();
            // As with components, the id is written even when the child's record is skipped. A
            // child's record contains its own children, so one call stores the whole branch.
            arc % typeId;
            if (typeId == SNT_Node || typeId == SNT_CameraPerspective || typeId == SNT_CameraOrtho)
                arc % static_cast<Serializable&>(child);
            else
                ORB_LOG(3, "Attempting to save unknown scene node type. Skipping.");
        }
        return;
    }
    checkEntryCount(arc, count, "children");
    for (uint32_t i = 0; i < count; ++i)
    {
        int typeId = 0;
        arc % typeId;
        SceneNode* child = nullptr;
        // Each create call builds a node, reads its full record and gives up ownership of it. An
        // unknown id leaves child null, so nothing is attached and the next entry is read.
        switch (typeId)
        {
        case SNT_Node:
            child = SceneNode::create(*scene_, arc);
            break;
        case SNT_CameraPerspective:
            child = SceneCameraPerspective::create(arc, *scene_);
            break;
        case SNT_CameraOrtho:
            child = SceneCameraOrtho::create(arc, *scene_);
            break;
        default:
            ORB_LOG(3, "Attempting to load unknown scene node type. Skipping.");
            break;
        }
        if (child)
            attachChild(*child);
    }
}
