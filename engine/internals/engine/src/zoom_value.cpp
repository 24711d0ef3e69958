/*
 * Stores a zoom as target, pivot and factor, and blends such values between animation keys so that
 * the object's position changes evenly.
 */
#include "engine/internals/engine/zoom_value.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"

void ZoomValue::serialize(SerializeArchive& arc)
{
    arc % target % pivot % zoom;
}

void AnimationValueTraits<ZoomValue>::reportUnblended()
{
    ORB_NOENTRY();
}

const AnimationKeysInterpolatorLinear2dZoom& AnimationKeysInterpolatorLinear2dZoom::instance()
{
    static const AnimationKeysInterpolatorLinear2dZoom interpolator;
    return interpolator;
}

ZoomValue AnimationKeysInterpolatorLinear2dZoom::computeValue(const AnimationKeys<ZoomValue>& keys,
                                                              const AnimationKeysCursor& cursor) const
{
    // Before the first key the next key's value holds, after the last key the previous one's. With
    // no keys at all the result is a default value.
    const auto* key0 = keys.getPrevKey(cursor.index);
    const auto* key1 = cursor.index < keys.getNumKeys() ? &keys.getKey(cursor.index) : nullptr;
    if (!key0 && !key1)
    {
        ORB_CHECK(key1);
        return ZoomValue();
    }
    if (!key0)
        return key1->value;
    if (!key1)
        return key0->value;
    const float f = keySegmentFactor(*key1, cursor);
    const ZoomValue& from = key0->value;
    const ZoomValue& to = key1->value;
    ZoomValue valCurrent;
    valCurrent.pivot = from.pivot * (1.0f - f) + to.pivot * f;
    valCurrent.zoom = (1.0f - f) * from.zoom + f * to.zoom;
    // The position, target - pivot * zoom, is blended and the target derived from it. Between
    // target 0, pivot 0, zoom 1 and target 0, pivot 10, zoom 3 the positions are 0 and -30;
    // halfway gives position -15, pivot 5, zoom 2 and so target -5.
    const Vector2 localPosCurrent = from.calcObjectLocalPosition() * (1.0f - f) + to.calcObjectLocalPosition() * f;
    valCurrent.target = localPosCurrent + valCurrent.pivot * valCurrent.zoom;
    const Vector2 error = valCurrent.calcObjectLocalPosition() - localPosCurrent;
    ORB_CHECK(error.x * error.x + error.y * error.y < 1e-3f);
    return valCurrent;
}
