#pragma once

#include "game/src/gamecore/damper.h"
#include "engine/internals/math/vector2.h"

namespace Gamecore::Puzzles::OpeningVeltosOffice
{
struct LockpickDesc;

// The lock-pick's two springs: one carries it along the row to a slot, the
// other lets it sink back to rest after a push.
class LockpickMotion
{
public:
    explicit LockpickMotion(const LockpickDesc& desc);

    // Heads from fromX for targetX, keeping the speed it has, or stands there
    // at once; the x to show now.
    float travel(float fromX, float targetX, bool immediate);
    // Sinks from fromY back to restY, starting still.
    void sink(float fromY, float restY);
    void stopSinking() { sinking_ = false; }

    // Moves the place along: the travel ends on its target once it gets there
    // or beyond or its spring rests, the sinking once its spring rests.
    void update(float dt, Vector2& place);

    bool isTravelling() const { return travelling_; }
    bool isSinking() const { return sinking_; }

private:
    Damper<float> horizontal_;
    Damper<float> vertical_;
    bool travelling_ = false;
    bool sinking_ = false;
    int direction_ = 1;
};
}
