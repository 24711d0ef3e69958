/*
 * Measures a point against the ruler's line through the knee, as a distance along it and a signed
 * distance beside it, and checks both against the configured limits to decide where the pencil may
 * draw.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_ruler_line.h"

#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_config.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::DrawingCompletion
{
RulerLine::RulerLine(const Vector2& knee, float angle)
    : knee_(knee), angle_(angle), direction_(std::cos(angle), std::sin(angle))
{
}

float RulerLine::along(const Vector2& point) const
{
    return Math::dot(point - knee_, direction_);
}

Vector2 RulerLine::foot(const Vector2& point) const
{
    return knee_ + direction_ * along(point);
}

float RulerLine::side(const Vector2& point) const
{
    // At angle 0 with the knee at (0, 0), the point (30, -20) gives 20: positive means above the
    // ruler where y runs down.
    return Math::dot(point - knee_, Vector2(direction_.y, -direction_.x));
}

bool RulerLine::allowsPencil(const Config& config, const Vector2& point) const
{
    const float distance = side(point);
    // A point behind the knee counts as 0 along, so a minimum of 100 rejects it.
    const float reach = std::max(along(point), 0.0f);
    return distance >= config.getPencilDistanceMin() && distance <= config.getPencilDistanceMax() &&
           reach >= config.getDrawingDistanceMin() && reach <= config.getDrawingDistanceMax();
}
}
