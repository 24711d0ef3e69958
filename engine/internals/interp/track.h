#pragma once

#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <vector>

namespace Interp
{
// One key of a track: the kind of the segment that starts here, the value
// the curve arrives with and the one it leaves with (they differ where the
// curve jumps), and the two tangents (x along time, y along value).
struct TrackKey
{
    enum Type : std::int32_t
    {
        Constant = 0,
        Linear = 1,
        Bezier = 2,
        Hermite = 3,
        HermiteAlternate = 4, // evaluated as Hermite
    };

    // Kept as read from files, so unknown kinds survive; they evaluate to 0.
    std::int32_t type_ = Linear;
    // Editing hints; evaluation does not read them.
    bool corner_ = false;
    bool broken_ = false;
    float time_ = 0.0f;
    float inValue_ = 0.0f;
    float outValue_ = 0.0f;
    Vector2 inTangent_;
    Vector2 outTangent_;
};

// A one-dimensional curve of keys sorted by time, optionally repeating
// before its first key and after its last.
class Track
{
public:
    // Inserted after every key with the same or an earlier time; returns its index.
    std::size_t addKey(const TrackKey& key);

    const std::vector<TrackKey>& keys() const { return keys_; }

    bool cycleBeforeStart() const { return cycleBeforeStart_; }
    void setCycleBeforeStart(bool cycle) { cycleBeforeStart_ = cycle; }
    bool cycleAfterEnd() const { return cycleAfterEnd_; }
    void setCycleAfterEnd(bool cycle) { cycleAfterEnd_ = cycle; }

    // 0 for a track without keys.
    float evaluate(float time) const;

private:
    std::vector<TrackKey> keys_;
    bool cycleBeforeStart_ = false;
    bool cycleAfterEnd_ = false;
};
}
