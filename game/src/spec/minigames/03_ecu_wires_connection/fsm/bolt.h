#pragma once

#include "engine/internals/math/vector2.h"

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
// One bolt of the win effect: shown for a second and a half, hidden for
// 0.6, and aimed anew at every showing.
class BoltTimer
{
public:
    static constexpr float showTime = 1.5f;
    static constexpr float pauseTime = 0.6f;

    enum class Change
    {
        None,
        // Aim the bolt and show it.
        Show,
        Hide,
    };

    Change step(float dt);
    bool isShown() const { return shown_; }

private:
    bool shown_ = false;
    float showTime_ = 0.0f;
    float pauseTime_ = pauseTime;
};

struct BoltAim
{
    Vector2 source;
    Vector2 target;
};

// A bolt from a random point of the column at baseX to a point a short,
// random way from it; draws x, y, then the two spreads.
BoltAim aimBolt(float baseX);
}
