#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_ruler_turn.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::DrawingCompletion
{
RulerTurn::Step RulerTurn::turnTo(const Vector2& mouse)
{
    // The difference of the two directions is not wrapped: carried on round
    // the knee, the pointer takes the ruler over to its other limit.
    const float wanted = std::atan2(mouse.y - knee_.y, mouse.x - knee_.x) -
                         std::atan2(grabMouse_.y - knee_.y, grabMouse_.x - knee_.x) + angle_;
    const bool turning = wanted != pendingAngle_ && wanted > -limit && wanted < limit;
    pendingAngle_ = std::clamp(wanted, -limit, limit);
    return {pendingAngle_, turning};
}
}
