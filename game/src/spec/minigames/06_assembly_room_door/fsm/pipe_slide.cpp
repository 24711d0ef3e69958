/*
 * Opens one pipe by walking its segments from the first on every frame and stopping at the first
 * that still slides or rests, so the clocks of later segments stand still until they are reached.
 */
#include "game/src/spec/minigames/06_assembly_room_door/fsm/pipe_slide.h"

#include <algorithm>

namespace FsmStates::LocationStates::Puzzles::AssemblyRoomDoor
{
namespace
{
constexpr float longestPauseStep = 0.25f;
}

void PipeSlide::addSegment(const Vector3& startPosition, float moveTime)
{
    segments_.push_back({startPosition, moveTime, startPosition});
}

void PipeSlide::update(float dt)
{
    for (std::size_t s = 0; s < segments_.size(); ++s)
    {
        Segment& segment = segments_[s];
        segment.currentMoveTime += dt;
        // A frame of one second adds 1 to the move time but only 0.25 here.
        segment.currentPauseTime += std::min(dt, longestPauseStep);
        Vector3 position = segment.startPosition;
        // A move time of 0 fails this test, so it never becomes the divisor.
        if (segment.moveTime > segment.currentMoveTime)
        {
            position.x += direction_ * segment.currentMoveTime / segment.moveTime * moveDistance_;
            place(s, position);
            return;
        }
        position.x += direction_ * moveDistance_;
        place(s, position);
        if (pauseTime_ > segment.currentPauseTime)
            return;
    }
}

void PipeSlide::place(std::size_t last, const Vector3& position)
{
    for (std::size_t s = 0; s <= last; ++s)
        segments_[s].position = position;
}
}
