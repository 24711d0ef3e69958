/*
 * Evaluates a keyed curve at a given time. Track::evaluate() clamps or wraps the time into the
 * range of the keys, finds the two keys around it and passes evaluateSegment() the position
 * between them as a fraction u from 0 to 1. The earlier key's type_ picks the formula. The search
 * relies on the time order that addKey() keeps.
 */
#include "engine/internals/interp/track.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/scalar_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Interp
{
namespace
{
struct CurvePoint
{
    float time;
    float value;
};

CurvePoint operator+(const CurvePoint& p, const Vector2& offset)
{
    return {p.time + offset.x, p.value + offset.y};
}

CurvePoint midpoint(const CurvePoint& a, const CurvePoint& b)
{
    return {(a.time + b.time) * 0.5f, (a.value + b.value) * 0.5f};
}

float quadraticBezier(float start, float control, float end, float s)
{
    const float r = 1.0f - s;
    return r * r * start + 2.0f * s * r * control + s * s * end;
}

float hermite(const TrackKey& a, const TrackKey& b, float u)
{
    const float d = b.time_ - a.time_;
    // u covers the whole segment, so the slope y / x is scaled by the duration: with d = 2 a
    // tangent (1, 3) gives 6. The x of both tangents must not be zero.
    const float m0 = d * (a.outTangent_.y / a.outTangent_.x);
    const float m1 = d * (b.inTangent_.y / b.inTangent_.x);
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (2.0f * u3 - 3.0f * u2 + 1.0f) * a.outValue_ + (u3 - 2.0f * u2 + u) * m0 +
           (-2.0f * u3 + 3.0f * u2) * b.inValue_ + (u3 - u2) * m1;
}

// The cubic between the keys is split at the midpoint of its inner control
// points into two quadratics; the one holding the sought time is solved for
// its parameter and evaluated there.
float bezier(const TrackKey& a, const TrackKey& b, float u)
{
    const float d = b.time_ - a.time_;
    const CurvePoint c0{a.time_, a.outValue_};
    const CurvePoint c3{b.time_, b.inValue_};
    const CurvePoint c1 = c0 + a.outTangent_ * d;
    // The in tangent is added as well, so it needs a negative x to put c2 before the end key.
    const CurvePoint c2 = c3 + b.inTangent_ * d;
    const CurvePoint m = midpoint(c1, c2);
    const float time = a.time_ + d * u;

    const bool firstHalf = m.time > time;
    const CurvePoint& start = firstHalf ? c0 : m;
    const CurvePoint& control = firstHalf ? c1 : c2;
    const CurvePoint& end = firstHalf ? m : c3;

    std::array<float, 2> roots{};
    const int uNumRoots = Math::solveQuadratic(start.time - 2.0f * control.time + end.time,
                                               2.0f * (control.time - start.time), start.time - time, roots);
    ORB_CHECK(uNumRoots > 0 && uNumRoots < 3);
    // The check only logs, so a segment without a root falls back to a straight blend.
    if (uNumRoots <= 0)
        return a.outValue_ * (1.0f - u) + b.inValue_ * u;

    // Key times 0 and 3 with control times 1 and 2 give the roots 0.268 and 3.732 for time 0.5.
    // The wanted root lies between 0 and 1, so the one nearer to 0.5 is taken.
    float s = roots[0];
    if (uNumRoots == 2 && std::fabs(roots[1] - 0.5f) <= std::fabs(roots[0] - 0.5f))
        s = roots[1];
    return quadraticBezier(start.value, control.value, end.value, s);
}

float evaluateSegment(const TrackKey& a, const TrackKey& b, float u)
{
    switch (a.type_)
    {
    case TrackKey::Constant:
        return a.outValue_;
    case TrackKey::Linear:
        return a.outValue_ * (1.0f - u) + b.inValue_ * u;
    case TrackKey::Bezier:
        return bezier(a, b, u);
    case TrackKey::Hermite:
    case TrackKey::HermiteAlternate:
        return hermite(a, b, u);
    default:
        ORB_NOENTRY();
        return 0.0f;
    }
}
}

std::size_t Track::addKey(const TrackKey& key)
{
    // With times 1, 2, 2, 3 a new key at 2 gets index 3.
    const auto later = std::upper_bound(keys_.begin(), keys_.end(), key.time_,
                                        [](float time, const TrackKey& k) { return time < k.time_; });
    const auto inserted = keys_.insert(later, key);
    return static_cast<std::size_t>(inserted - keys_.begin());
}

float Track::evaluate(float time) const
{
    if (keys_.empty())
        return 0.0f;

    const TrackKey& first = keys_.front();
    const TrackKey& last = keys_.back();
    // One key has a period of zero, for which fmod gives NaN, so it is not wrapped.
    const bool single = keys_.size() == 1;
    const float period = last.time_ - first.time_;

    if (time < first.time_)
    {
        if (single || !cycleBeforeStart_)
            return first.inValue_;
        // With keys from 2 to 6, time 1 becomes 5. Time -2 becomes exactly 6 and goes on into the
        // next branch, which returns the last value or wraps it to 2.
        time = last.time_ - std::fmod(first.time_ - time, period);
    }
    if (time >= last.time_)
    {
        if (single || !cycleAfterEnd_)
            return last.outValue_;
        time = std::fmod(time - last.time_, period) + first.time_;
    }

    for (std::size_t i = 0; i + 1 < keys_.size(); ++i)
    {
        const TrackKey& a = keys_[i];
        const TrackKey& b = keys_[i + 1];
        // Both ends count, so a time right on an inner key belongs to the segment before it, and a
        // Constant segment still gives its own value there.
        if (a.time_ <= time && time <= b.time_)
        {
            const float length = b.time_ - a.time_;
            if (length <= std::numeric_limits<float>::min())
                return a.outValue_;
            return evaluateSegment(a, b, (time - a.time_) / length);
        }
    }
    // Only a time that is not a number finds no segment.
    ORB_NOENTRY();
    return 0.0f;
}
}
