#pragma once

#include "engine/internals/math/vector3.h"

#include <vector>

namespace FsmStates::LocationStates::Puzzles::AssemblyRoomDoor
{
// The segments of one pipe opening in turn: a segment slides over its move
// time, carrying the ones before it, and the next one starts once the
// current one has slid or rested for the pause time in all.
class PipeSlide
{
public:
    struct Segment
    {
        Vector3 startPosition;
        float moveTime = 0.0f;
        // Where the segment is shown now.
        Vector3 position;
        float currentMoveTime = 0.0f;
        float currentPauseTime = 0.0f;
    };

    // direction: -1 slides toward -x (the left pipes), +1 toward +x.
    PipeSlide(float moveDistance, float pauseTime, float direction)
        : moveDistance_(moveDistance), pauseTime_(pauseTime), direction_(direction)
    {
    }

    void addSegment(const Vector3& startPosition, float moveTime);
    // One frame; the pause grows by at most a quarter second per frame.
    void update(float dt);

    const std::vector<Segment>& getSegments() const { return segments_; }

private:
    // Segments 0 to last stand at the position.
    void place(std::size_t last, const Vector3& position);

    float moveDistance_;
    float pauseTime_;
    float direction_;
    std::vector<Segment> segments_;
};
}
