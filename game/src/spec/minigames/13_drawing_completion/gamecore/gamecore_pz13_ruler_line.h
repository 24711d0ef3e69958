#pragma once

#include "engine/internals/math/vector2.h"

namespace Gamecore::Puzzles::DrawingCompletion
{
class Config;

// The ruler's edge: the line through the ruler knee along the ruler's turn.
class RulerLine
{
public:
    RulerLine(const Vector2& knee, float angle);

    float getAngle() const { return angle_; }
    // Of unit length.
    const Vector2& getDirection() const { return direction_; }

    // How far along the ruler from the knee the point lies.
    float along(const Vector2& point) const;
    // The point's foot on the line.
    Vector2 foot(const Vector2& point) const;
    // The point's signed distance from the line, positive on the side of
    // (sin a, -cos a): above the ruler while it lies level.
    float side(const Vector2& point) const;
    // Whether the pointer there becomes the pencil: in the band beside the
    // edge, within the drawing window along the ruler (bounds included).
    bool allowsPencil(const Config& config, const Vector2& point) const;

private:
    Vector2 knee_;
    float angle_;
    Vector2 direction_;
};
}
