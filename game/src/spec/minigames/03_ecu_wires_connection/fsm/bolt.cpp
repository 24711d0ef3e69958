/*
 * Times the flashes of a bolt and draws random end points for it; showTime_ at zero is the mark
 * that the next step starts a showing.
 */
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/bolt.h"

#include "engine/internals/math/random15.h"

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
BoltTimer::Change BoltTimer::step(float dt)
{
    Change change = Change::None;
    if (showTime_ == 0.0f)
    {
        shown_ = true;
        change = Change::Show;
    }
    if (shown_)
    {
        showTime_ += dt;
        if (showTime_ >= showTime)
        {
            showTime_ = showTime;
            shown_ = false;
            pauseTime_ = 0.0f;
            // This replaces a Show from the same step, so a first dt of 1.5 or more answers Hide
            // alone.
            return Change::Hide;
        }
    }
    else
    {
        pauseTime_ += dt;
        if (pauseTime_ >= pauseTime)
        {
            pauseTime_ = pauseTime;
            showTime_ = 0.0f;
        }
    }
    return change;
}

BoltAim aimBolt(float baseX)
{
    const int x = static_cast<int>(baseX) + Random15::next() % 10;
    const int y = 187 + Random15::next() % 186;
    const int b = Random15::next() % 125;
    const int a = Random15::next() % 10;
    // An even spread is subtracted and an odd one added: x 441 with a 4 gives 437, y 197 with b 7
    // gives 204.
    return {Vector2(float(x), float(y)), Vector2(float(a % 2 == 0 ? x - a : x + a), float(b % 2 == 0 ? y - b : y + b))};
}
}
