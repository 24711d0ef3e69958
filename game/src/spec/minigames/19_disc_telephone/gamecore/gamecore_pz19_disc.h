#pragma once

namespace Gamecore::Puzzles::DiscTelephone
{
inline constexpr float degreesToRadians = 0.017453292f;
inline constexpr float radiansToDegrees = 57.29578f;

// The disc turned on by step radians from angle: it turns one way only, from
// rest (0) up to the finger stop of the slot it was grabbed by.
float turnDisc(float angle, float step, float stopDeg);

// A release within five degrees of the stop dials the slot.
bool isAtStop(float angle, float stopDeg);

// The disc running back to rest, faster the longer it runs: each step takes
// the whole time since the return began times the speed.
class DiscReturn
{
public:
    explicit DiscReturn(float angle) : angle_(angle) {}

    // False once the disc is at rest; the last step may leave it a little below 0.
    bool step(float dt, float degPerSec);
    float getAngle() const { return angle_; }

private:
    float angle_;
    float elapsed_ = 0.0f;
};

// The rolling sound's volume: it rises with the turn made in a frame, a
// quarter turn at once counting as none (a jump, not a turn), and falls by
// the frame time when the disc is still.
class RollingVolume
{
public:
    float update(float angle, float dt);

private:
    float lastAngle_ = 0.0f;
    float volume_ = 0.0f;
};
}
