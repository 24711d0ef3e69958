/*
 * Writes animated values into scene nodes through one stateless object per kind of value. Where a
 * kind tells base from addition, the base value replaces the node's own setting and the others are
 * combined with or stored in a separate addition, which SceneNode::refresh merges in for position,
 * rotation and scale. Those additions have to be reset between frames, or they pile up. Appliers
 * for 2D objects or cameras do nothing on other nodes. Callers find an applier by keyword through
 * findSceneNodeApplier, and receive shared objects that they do not own.
 */
#include "engine/internals/engine/scene_node_appliers.h"

#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_component.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/logger/logger.h"

#include <utility>

// applyAlone and moveAndApplyAlone are defined here, beside applyValue, so
// that they take it in: they run for every animated member of every frame.
#define ORB_DEFINE_APPLIER_INSTANCE(Class)                                                                             \
    const Class& Class::instance()                                                                                     \
    {                                                                                                                  \
        static const Class applier;                                                                                    \
        return applier;                                                                                                \
    }                                                                                                                  \
    [[gnu::flatten]] void Class::applyAlone(SceneNode& node, AnimationValueRef value, float weight, bool isBase) const \
    {                                                                                                                  \
        applyAloneAs(*this, node, value, weight, isBase);                                                              \
    }                                                                                                                  \
    [[gnu::flatten]] void Class::moveAndApplyAlone(SceneNode& node, const Animation& animation,                        \
                                                   AnimationMemberState& state, float t, float weight, bool isBase)    \
        const                                                                                                          \
    {                                                                                                                  \
        moveAndApplyAloneAs(*this, node, animation, state, t, weight, isBase);                                         \
    }

// Each line supplies instance, applyAlone and moveAndApplyAlone for one class, so a new applier
// needs its own line here as well as an applyValue. The object is built on the first call to
// instance, which C++ makes safe across threads.
ORB_DEFINE_APPLIER_INSTANCE(SceneNodePositionAnimationApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneNodeRotationAnimationApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneNodeRenderableOpacityAnimationApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneNodeSizeAnimationApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneNodeTexCoordsAnimationApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneCameraFovApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneObject2dScaleApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneObject2dAlphaApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneObject2dRotationApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneObject2dVisibleApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneObject2dEnabledApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneObject2dZoomApplier)
ORB_DEFINE_APPLIER_INSTANCE(SceneObject2dPictureApplier)

#undef ORB_DEFINE_APPLIER_INSTANCE

void SceneNodePositionAnimationApplier::applyValue(SceneNode& node, const Vector3& value, bool isBase) const
{
    // Additions sum up, so several layers can act at once: (1, 0, 0) and then (0, 2, 0) on a
    // neutral addition leave (1, 2, 0).
    if (isBase)
        node.setPosition(value);
    else
        node.setPositionAddition(node.getPositionAddition() + value);
}

void SceneNodeRotationAnimationApplier::applyValue(SceneNode& node, const Quaternion& value, bool isBase) const
{
    // The new rotation goes on the left of the addition, just as refresh puts the addition on the
    // left of the base rotation. Quaternion products depend on order, so swapping the two would
    // change the result.
    if (isBase)
        node.setRotation(value);
    else
        node.setRotationAddition(Quaternion::multiply(value, node.getRotationAddition()));
}

void SceneNodeRenderableOpacityAnimationApplier::applyValue(SceneNode& node, const float& value, bool isBase) const
{
    // The value goes to the renderable components of this node and not to its children. The factor
    // is set, not multiplied, so the last value applied is the one that counts.
    for (SceneNodeComponent* component : node.getComponents())
        if (RenderableComponent* renderable = component->asRenderable())
        {
            if (isBase)
                renderable->setOpacity(value);
            else
                renderable->setOpacityFactor(value);
        }
}

void SceneNodeSizeAnimationApplier::applyValue(SceneNode& node, const Vector2& value, bool) const
{
    // Size has no separate addition: the value replaces the old one whether or not it is the base.
    // The texture coordinates below work the same way.
    if (SceneObject2d* object = node.asObject2d())
        object->setSize(value.x, value.y);
}

void SceneNodeTexCoordsAnimationApplier::applyValue(SceneNode& node, const Vector4& value, bool) const
{
    if (SceneObject2d* object = node.asObject2d())
        object->setTexCoords(value.x, value.y, value.z, value.w);
}

void SceneCameraFovApplier::applyValue(SceneNode& node, const float& value, bool) const
{
    // The fov has no addition either, so isBase is ignored. onRefreshed is called directly,
    // without waiting for the node's next refresh.
    if (auto* camera = dynamic_cast<SceneCameraPerspective*>(&node))
    {
        camera->setFov(value);
        camera->onRefreshed();
    }
}

void SceneObject2dScaleApplier::applyValue(SceneNode& node, const float& value, bool isBase) const
{
    if (!node.asObject2d())
        return;
    if (isBase)
    {
        // setScale marks the node dirty without comparing, so the test here spares an unchanged
        // node a refresh.
        if (node.getScale() != value)
            node.setScale(value);
    }
    else
    {
        // Scale additions multiply, with 1 as neutral: 2 and then 1.5 give 3.
        node.setScaleAddition(node.getScaleAddition() * value);
    }
}

void SceneObject2dAlphaApplier::applyValue(SceneNode& node, const float& value, bool isBase) const
{
    SceneObject2d* object = node.asObject2d();
    if (!object)
        return;
    // Alpha additions multiply as well, so two layers of 0.5 leave 0.25 of the base.
    if (isBase)
        object->setAlphaBase(value);
    else
        object->setAlphaAddition(object->getAlphaAddition() * value);
}

void SceneObject2dRotationApplier::applyValue(SceneNode& node, const float& value, bool isBase) const
{
    if (!node.asObject2d())
        return;
    // The value is in degrees and the constant is pi / 180, so 90 becomes about 1.5708 radians.
    const Quaternion rotation = Quaternion::fromRotationZ(value * 0.017453292f);
    if (isBase)
        node.setRotation(rotation);
    else
        node.setRotationAddition(Quaternion::multiply(rotation, node.getRotationAddition()));
}

void SceneObject2dVisibleApplier::applyValue(SceneNode& node, const float& value, bool) const
{
    // The animated number acts as a switch: zero and below hide the object, and even 0.01 shows
    // it.
    if (SceneObject2d* object = node.asObject2d())
        object->setVisible(value > 0.0f);
}

void SceneObject2dEnabledApplier::applyValue(SceneNode& node, const float& value, bool) const
{
    // This uses the same threshold, but on the node itself. Switching it on also marks the node
    // dirty, through setEnabled.
    if (node.asObject2d())
        node.setEnabled(value > 0.0f);
}

void SceneObject2dZoomApplier::applyValue(SceneNode& node, const ZoomValue& value, bool isBase) const
{
    if (!node.asObject2d())
        return;
    const bool isAbsolute = isBase;
    // Zoom has no additive form: it overwrites the node's base scale and position, so it is meant
    // to be applied as a base value.
    ORB_CHECK(isAbsolute);
    if (node.getScale() != value.zoom)
        node.setScale(value.zoom);
    const Vector2 position = value.calcObjectLocalPosition();
    // The position is derived from the zoom value and replaces the whole vector, so z becomes 0. A
    // position animation on the same node writes the same field, and the later one wins.
    node.setPosition({position.x, position.y, 0.0f});
}

void SceneObject2dPictureApplier::applyValue(SceneNode& node, const TextureInstPtr& value, bool) const
{
    if (SceneObject2d* object = node.asObject2d())
        object->setTexture(value.get());
}

const SceneNodeApplier* findSceneNodeApplier(std::string_view keyword)
{
    // The table is built once, on the first call. Similar keywords differ in target: "alpha" acts
    // on 2D objects and "alpha3d" on renderable components, while "rotation" takes a quaternion
    // and "rotationZ" an angle in degrees for 2D objects.
    static const std::pair<std::string_view, const SceneNodeApplier*> appliers[] = {
        {"position", &SceneNodePositionAnimationApplier::instance()},
        {"rotation", &SceneNodeRotationAnimationApplier::instance()},
        {"alpha", &SceneObject2dAlphaApplier::instance()},
        {"picture", &SceneObject2dPictureApplier::instance()},
        {"scale", &SceneObject2dScaleApplier::instance()},
        {"rotationZ", &SceneObject2dRotationApplier::instance()},
        {"visible", &SceneObject2dVisibleApplier::instance()},
        {"enabled", &SceneObject2dEnabledApplier::instance()},
        {"zoom", &SceneObject2dZoomApplier::instance()},
        {"alpha3d", &SceneNodeRenderableOpacityAnimationApplier::instance()},
        {"camera_fov", &SceneCameraFovApplier::instance()},
        {"size", &SceneNodeSizeAnimationApplier::instance()},
        {"tex_coords", &SceneNodeTexCoordsAnimationApplier::instance()},
    };
    // The match is exact and case-sensitive. An unknown keyword gives null, which the caller has
    // to test for.
    for (const auto& [name, applier] : appliers)
        if (name == keyword)
            return applier;
    return nullptr;
}
