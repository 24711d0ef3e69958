#pragma once

#include <cstdint>
#include <utility>

namespace Gamecore::Puzzles::PigeonCatch
{
// A hex of the board: row, then column.
using HexCoords = std::pair<std::uint32_t, std::uint32_t>;

enum class HexType : std::int32_t
{
    // The pigeon may stand here and the player may click it.
    Free = 0,
    // Not part of the playing field.
    Blocked = 1,
    // The goal.
    Cage = 2,
};
}
