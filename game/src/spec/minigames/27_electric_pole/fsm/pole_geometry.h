#pragma once

#include "engine/internals/math/vector2.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace FsmStates::LocationStates::Puzzles::ElectricPole
{
// How near a wire may pass a pin before it sparks.
inline constexpr float pinClearance = 15.0f;

// A point of a connector: the connector's index, then the point's.
using PointRef = std::pair<std::size_t, std::size_t>;

// Where every point of every connector is drawn, in connector and point order.
using PointPositions = std::vector<std::vector<Vector2>>;

// The wire a held point would make from a to b: a hit for every pin other
// than the two skipped that lies within the clearance of an end or of the
// segment, and for every other wire it crosses (segments that only touch do
// not count). The held point's own two segments are passed over. Each hit
// appends where it sparks: the pin, or the crossing. A segment of no length
// is a hit without sparks.
bool segmentTest(const Vector2& a, const Vector2& b, const std::vector<Vector2>& pins, std::size_t skip1,
                 std::size_t skip2, const PointPositions& wires, std::size_t heldConnector, std::size_t heldPoint,
                 std::vector<Vector2>& sparks);

// The right texture coordinate of a wire of that length and height whose
// texture frame is width by height: the picture repeats along the wire
// keeping its aspect ratio. 1 when a size is not there yet.
float wireTextureRight(float length, float lineHeight, float frameWidth, float frameHeight);
}
