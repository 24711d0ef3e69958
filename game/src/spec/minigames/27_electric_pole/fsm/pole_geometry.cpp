/*
 * Works out in plain 2D, without scene or state, whether a wire would spark and how often its
 * texture repeats. The segment test writes the wire's line as dot(n, p) + k = 0 with n of unit
 * length, so the same expression gives the signed distance of a point p from that line.
 */
#include "game/src/spec/minigames/27_electric_pole/fsm/pole_geometry.h"

#include <cmath>

namespace FsmStates::LocationStates::Puzzles::ElectricPole
{
namespace
{
// Exact, so that a point exactly the clearance away is decided as written.
Vector2 normalised(const Vector2& v)
{
    const float length = v.length();
    return Vector2(v.x / length, v.y / length);
}

float dot(const Vector2& a, const Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}
}

bool segmentTest(const Vector2& a, const Vector2& b, const std::vector<Vector2>& pins, std::size_t skip1,
                 std::size_t skip2, const PointPositions& wires, std::size_t heldConnector, std::size_t heldPoint,
                 std::vector<Vector2>& sparks)
{
    // This must come before normalising, which would divide by a length of zero.
    if (a == b)
        return true;
    const Vector2 d = normalised(b - a);
    const Vector2 n(d.y, -d.x);
    const float k = -dot(n, a);
    bool hit = false;

    for (std::size_t i = 0; i < pins.size(); ++i)
    {
        if (i == skip1 || i == skip2)
            continue;
        const Vector2& p = pins[i];
        if ((p - a).length() < pinClearance || (p - b).length() < pinClearance)
        {
            hit = true;
            sparks.push_back(p);
        }
        // The pin must lie between the ends and near the line. For a wire from (0, 0) to (100, 0),
        // a pin at (50, 15) is a hit and one at (50, 16) is not.
        if (dot(p - a, d) >= 0.0f && dot(p - b, -d) >= 0.0f && std::fabs(dot(n, p) + k) <= pinClearance)
        {
            hit = true;
            sparks.push_back(p);
        }
    }

    for (std::size_t i = 0; i < wires.size(); ++i)
        for (std::size_t s = 1; s < wires[i].size(); ++s)
        {
            if (i == heldConnector && (s - 1 == heldPoint || s == heldPoint))
                continue;
            const Vector2& c = wires[i][s - 1];
            const Vector2& e = wires[i][s];
            const float sc = dot(n, c) + k;
            const float se = dot(n, e) + k;
            // Ends on opposite sides give a negative product; an end exactly on the line gives
            // zero and is no crossing. A wire of no length has equal distances and stops here,
            // before it would be normalised.
            if (!(sc * se < 0.0f))
                continue;
            const Vector2 m = normalised(e - c);
            const Vector2 nc(m.y, -m.x);
            const float kc = -dot(nc, c);
            if (!((dot(nc, a) + kc) * (dot(nc, b) + kc) < 0.0f))
                continue;
            hit = true;
            // The distances of the two ends divide the wire in proportion. Against (0, 0) to (100,
            // 0), a wire from (40, 10) to (40, -30) has distances 10 and 30, so along is 0.25 and
            // the spark is at (40, 0).
            const float along = std::fabs(sc) / (std::fabs(sc) + std::fabs(se));
            sparks.emplace_back(c.x + (e.x - c.x) * along, c.y + (e.y - c.y) * along);
        }
    return hit;
}

float wireTextureRight(float length, float lineHeight, float frameWidth, float frameHeight)
{
    if (lineHeight <= 0.0f || frameWidth <= 0.0f || frameHeight <= 0.0f)
        return 1.0f;
    // A wire 200 long and 10 high with a 64 by 32 frame gives 200 / 10 / 2 = 10 repeats.
    return length / lineHeight / (frameWidth / frameHeight);
}
}
