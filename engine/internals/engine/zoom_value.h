#pragma once

#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/animation/animation_value_traits.h"

#include "engine/internals/math/vector2.h"
#include "engine/internals/serialize/serializable.h"

// A 2D zoom: the object's pivot (in its own unscaled units) placed at a
// target point, the object scaled uniformly by zoom.
struct ZoomValue : public Serializable
{
    ZoomValue() = default;
    ZoomValue(const Vector2& target, const Vector2& pivot, float zoom) : target(target), pivot(pivot), zoom(zoom) {}

    // Where the object's origin lies.
    Vector2 calcObjectLocalPosition() const { return target - pivot * zoom; }

    void serialize(SerializeArchive& arc) override;

    Vector2 target;
    Vector2 pivot;
    float zoom = 0.0f;
};

// Zooms are not blended by mixing: one value wins.
template <>
struct AnimationValueTraits<ZoomValue>
{
    static constexpr AnimationValueType type = AVT_Zoom;
    static constexpr bool blendable = false;
    static ZoomValue zero() { return ZoomValue(); }
    static void serialize(SerializeArchive& arc, ZoomValue& value) { arc % value; }
    static void reportUnblended();
};

// Moves the object's origin, pivot and zoom each on a straight line, so that
// the object glides instead of swinging around a moving pivot.
class AnimationKeysInterpolatorLinear2dZoom final : public AnimationKeysInterpolator<ZoomValue>
{
public:
    static const AnimationKeysInterpolatorLinear2dZoom& instance();

    ZoomValue computeValue(const AnimationKeys<ZoomValue>& keys, const AnimationKeysCursor& cursor) const override;
};
