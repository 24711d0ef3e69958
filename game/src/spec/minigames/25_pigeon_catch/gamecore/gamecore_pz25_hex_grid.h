#pragma once

#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_hex.h"

#include <cstdint>
#include <functional>

namespace Gamecore::Puzzles::PigeonCatch
{
class Config;

// Whether the row holds the larger count of hexes. A short row's hex c sits
// between the hexes c and c + 1 of the long rows above and below it.
bool isLongRow(const Config& config, std::uint32_t row);

// Calls visit for each neighbour of the hex on the board that is not
// blocked: the two above, the left and the right one, the two below.
void forEachNeighbourHex(const Config& config, const HexCoords& hex,
                         const std::function<void(const HexCoords&)>& visit);

// Geometry alone, whatever the board holds: a hex counts as adjacent to itself.
bool isSameOrAdjacentHex(const HexCoords& a, const HexCoords& b, const Config& config);
}
