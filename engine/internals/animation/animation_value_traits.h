#pragma once

#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/math/vector4.h"
#include "engine/internals/serialize/serialize_archive.h"

// Tells apart the value types an animation can yield, so that an instance is
// never mixed under an applier of another type.
enum AnimationValueType : int
{
    AVT_Float,
    AVT_Vector2,
    AVT_Vector3,
    AVT_Vector4,
    AVT_Quaternion,
    AVT_Zoom,
    AVT_Texture,
};

// What the animation templates need of a value type: its type tag, its zero,
// whether mixing blends it, the per-component blend (1 - s)·a + s·b and its
// stored form. Types outside math/ specialise it beside their definition.
template <class T>
struct AnimationValueTraits;

namespace AnimationValueDetail
{
template <class T, AnimationValueType Tag>
struct VectorTraits
{
    static constexpr AnimationValueType type = Tag;
    static constexpr bool blendable = true;
    static T zero() { return T{}; }
    static T lerp(const T& a, const T& b, float s) { return a * (1.0f - s) + b * s; }
    static void serialize(SerializeArchive& arc, T& value) { arc % value; }
};
}

template <>
struct AnimationValueTraits<float> : AnimationValueDetail::VectorTraits<float, AVT_Float>
{
};
template <>
struct AnimationValueTraits<Vector2> : AnimationValueDetail::VectorTraits<Vector2, AVT_Vector2>
{
};
template <>
struct AnimationValueTraits<Vector3> : AnimationValueDetail::VectorTraits<Vector3, AVT_Vector3>
{
};
template <>
struct AnimationValueTraits<Vector4> : AnimationValueDetail::VectorTraits<Vector4, AVT_Vector4>
{
};

template <>
struct AnimationValueTraits<Quaternion>
{
    static constexpr AnimationValueType type = AVT_Quaternion;
    static constexpr bool blendable = true;
    static Quaternion zero() { return Quaternion(); }
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float s) { return Quaternion::slerp(a, b, s); }
    static void serialize(SerializeArchive& arc, Quaternion& value) { arc % value; }
};
