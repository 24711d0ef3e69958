/*
 * Plays a vector or a rotation whose three components are keyed independently, each on its own
 * float key list. One cursor bundles a sub-cursor per present track: createCursor builds them,
 * moveCursor passes the same time to each, and getValue reads each track at its own sub-cursor and
 * combines the three numbers. The playing position is held in the cursor, so several cursors can
 * run over the same tracks. Cursors passed in are cast without a check and must come from
 * createCursor of this kind of animation.
 */
#pragma once

#include "engine/internals/animation/animation_keys.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"

#include <algorithm>
#include <array>
#include <memory>

// A cursor of three float tracks X, Y, Z; a sub-cursor is null when its track
// is absent.
class AnimationSeparatedCursor : public AnimationCursor
{
public:
    explicit AnimationSeparatedCursor(std::array<std::unique_ptr<AnimationCursor>, 3> axes) : axes_(std::move(axes))
    {
        const bool cursorXAxis = axes_[0] != nullptr;
        const bool cursorYAxis = axes_[1] != nullptr;
        const bool cursorZAxis = axes_[2] != nullptr;
        ORB_CHECK(cursorXAxis || cursorYAxis || cursorZAxis);
    }

    // A track that has ended keeps its cursor at its own length, so the largest time is the one
    // that follows playback. With tracks of 1 s and 2 s moved to 1.5 s, the sub-cursors stand at 1
    // and 1.5, and the result is 1.5.
    float getTime() const override
    {
        float time = 0.0f;
        for (const auto& axis : axes_)
            if (axis)
                time = std::max(time, axis->getTime());
        return time;
    }

    // The cursor keeps ownership; index must be 0 to 2.
    AnimationCursor* axis(int index) const { return axes_[index].get(); }

private:
    std::array<std::unique_ptr<AnimationCursor>, 3> axes_;
};

using AnimationVec3SeparatedCursor = AnimationSeparatedCursor;
using AnimationEulerSeparatedCursor = AnimationSeparatedCursor;

// Three optional float key tracks combined into one value.
template <class T>
class AnimationSeparated : public AnimationTyped<T>
{
public:
    using Track = boost::intrusive_ptr<AnimationKeysFloat>;

    // Cursors that already exist are not extended: one created without this axis has no sub-cursor
    // for it, and the axis reads 0 there until a new cursor is made.
    void setTrack(int axis, Track track) { tracks_[axis] = std::move(track); }
    const Track& getTrack(int axis) const { return tracks_[axis]; }

    // Looks only at which tracks are present; a track without keys still counts.
    bool isEmpty() const override { return !tracks_[0] && !tracks_[1] && !tracks_[2]; }

    float getLength() const override
    {
        float length = 0.0f;
        for (const Track& track : tracks_)
            if (track)
                length = std::max(length, track->getLength());
        return length;
    }

    AnimationCursor* createCursor() const override
    {
        std::array<std::unique_ptr<AnimationCursor>, 3> axes;
        for (int i = 0; i < 3; ++i)
            if (tracks_[i])
                axes[i].reset(tracks_[i]->createCursor());
        return new AnimationSeparatedCursor(std::move(axes));
    }

    void moveCursor(AnimationCursor& cursor, float time) const override
    {
        auto& separated = static_cast<AnimationSeparatedCursor&>(cursor);
        // Track and sub-cursor are both tested because the tracks can change after the cursor was
        // made.
        for (int i = 0; i < 3; ++i)
            if (tracks_[i] && separated.axis(i))
                tracks_[i]->moveCursor(*separated.axis(i), time);
    }

    void serialize(SerializeArchive& arc) override
    {
        for (Track& track : tracks_)
        {
            int typeId = track ? int(track->getTypeId()) : int(SAT_Unknown);
            arc % typeId;
            if (typeId != SAT_KeysFloat)
            {
                ORB_CHECK(false);
                if (arc.isLoading())
                    track.reset();
                continue;
            }
            if (arc.isLoading())
            {
                track = new AnimationKeysFloat;
                // The interpolator is not part of the archive, and a new key list starts with the
                // one that holds values, so without this a loaded track would move in steps.
                track->setInterpolator(AnimationKeysInterpolatorLinear<float>::instance());
            }
            arc % static_cast<Serializable&>(*track);
            if (arc.isLoading() && track->isEmpty())
            {
                ORB_LOG_ERROR("a stored key track has 0 keys; left out");
                // Moving or evaluating a key list without keys fails a check, while an absent
                // track is simply skipped.
                track.reset();
            }
        }
    }

protected:
    // The track's value at its sub-cursor, 0 when the track is absent.
    float axisValue(const AnimationCursor& cursor, int axis) const
    {
        const auto& separated = static_cast<const AnimationSeparatedCursor&>(cursor);
        if (!tracks_[axis] || !separated.axis(axis))
            return 0.0f;
        return tracks_[axis]->getValue(*separated.axis(axis));
    }

private:
    std::array<Track, 3> tracks_;
};

class AnimationVec3Separated : public AnimationSeparated<Vector3>
{
public:
    unsigned getTypeId() const override { return SAT_Vec3Separated; }
    Vector3 getValue(const AnimationCursor& cursor) const override
    {
        return {axisValue(cursor, 0), axisValue(cursor, 1), axisValue(cursor, 2)};
    }
};

// Rotation angles about X, Y and Z in radians; an absent track counts 0.
class AnimationEulerSeparated : public AnimationSeparated<Quaternion>
{
public:
    unsigned getTypeId() const override { return SAT_EulerSeparated; }
    Quaternion getValue(const AnimationCursor& cursor) const override
    {
        return Quaternion::fromEuler(axisValue(cursor, 0), axisValue(cursor, 1), axisValue(cursor, 2));
    }
};
