/*
 * Turns animated values into changes on scene nodes through a family of small classes stamped out
 * by one macro, so that they differ only in name, base, value type and id. An applier is picked by
 * its id, by keyword or directly through its instance(), and is then handed the node with each
 * call. The node and the animation's progress come in as arguments, which lets one const object
 * serve many nodes.
 */
#pragma once

#include "engine/internals/animation/animation_applier.h"
#include "engine/internals/engine/animation_texture_value.h"
#include "engine/internals/engine/zoom_value.h"

#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/math/vector4.h"

#include <string_view>

// A forward declaration is enough, because the signatures here only take SceneNode by reference.
class SceneNode;

using SceneNodeApplier = AnimationApplier<SceneNode>;

// Base of the appliers that scene archives can store.
template <class T>
class SceneNodeAnimationApplierTyped : public AnimationApplierTyped<SceneNode, T>
{
protected:
    // Protected, so outside code cannot delete a shared applier through this base.
    ~SceneNodeAnimationApplierTyped() = default;
};

// Each applier has one object, reached through instance(). Appliers for a
// kind of node (2D objects, perspective cameras) leave other nodes alone.
#define ORB_DECLARE_APPLIER(Class, Base, T, Id)                                                                        \
    class Class final : public Base<T> /* NOLINT(bugprone-macro-parentheses): a template name */                       \
    {                                                                                                                  \
    public:                                                                                                            \
        static const Class& instance();                                                                                \
        int getId() const override { return Id; }                                                                      \
        void applyValue(SceneNode& node, const T& value, bool isBase) const override;                                  \
        void applyAlone(SceneNode& node, AnimationValueRef value, float weight, bool isBase) const override;           \
        void moveAndApplyAlone(SceneNode& node, const Animation& animation, AnimationMemberState& state, float t,      \
                               float weight, bool isBase) const override;                                              \
    }

// The macro writes its base as Base<T>, so it needs a template with one parameter; this alias and
// the next provide that. With Vector3, for example, the base becomes
// SceneNodeAnimationApplierTyped<Vector3>.
template <class T>
using SceneNodeApplierBase = SceneNodeAnimationApplierTyped<T>;
// Fixes the node type of the two-parameter template and bypasses the archive base above.
template <class T>
using PlainApplierBase = AnimationApplierTyped<SceneNode, T>;

// The macro body ends without a semicolon, so each use has to supply it.
ORB_DECLARE_APPLIER(SceneNodePositionAnimationApplier, SceneNodeApplierBase, Vector3, SAA_Position);
ORB_DECLARE_APPLIER(SceneNodeRotationAnimationApplier, SceneNodeApplierBase, Quaternion, SAA_Rotation);
ORB_DECLARE_APPLIER(SceneNodeRenderableOpacityAnimationApplier, SceneNodeApplierBase, float, SAA_Alpha3d);
ORB_DECLARE_APPLIER(SceneNodeSizeAnimationApplier, SceneNodeApplierBase, Vector2, SAA_Size);
ORB_DECLARE_APPLIER(SceneNodeTexCoordsAnimationApplier, SceneNodeApplierBase, Vector4, SAA_TexCoords);
// The plain base does not imply a missing id: this one still reports its own.
ORB_DECLARE_APPLIER(SceneCameraFovApplier, PlainApplierBase, float, SAA_CameraFov);
// From here on the appliers share SAA_Unknown, so getId() cannot tell them apart and an id cannot
// lead back to one of them.
ORB_DECLARE_APPLIER(SceneObject2dScaleApplier, PlainApplierBase, float, SAA_Unknown);
ORB_DECLARE_APPLIER(SceneObject2dAlphaApplier, PlainApplierBase, float, SAA_Unknown);
// Takes a single float, unlike the node rotation above, which takes a Quaternion.
ORB_DECLARE_APPLIER(SceneObject2dRotationApplier, PlainApplierBase, float, SAA_Unknown);
ORB_DECLARE_APPLIER(SceneObject2dVisibleApplier, PlainApplierBase, float, SAA_Unknown);
ORB_DECLARE_APPLIER(SceneObject2dEnabledApplier, PlainApplierBase, float, SAA_Unknown);
ORB_DECLARE_APPLIER(SceneObject2dZoomApplier, PlainApplierBase, ZoomValue, SAA_Unknown);
ORB_DECLARE_APPLIER(SceneObject2dPictureApplier, PlainApplierBase, TextureInstPtr, SAA_Unknown);

#undef ORB_DECLARE_APPLIER

// The applier of an ".animset" keyword (compared exactly), or null.
const SceneNodeApplier* findSceneNodeApplier(std::string_view keyword);
