/*
 * Answers which hexes touch each other on a board whose long and short rows alternate. Both the
 * neighbour walk and the adjacency test first ask isLongRow, because the column shift between two
 * rows depends on which of them is the long one. The walk looks at the board's contents, the
 * adjacency test only at coordinates.
 */
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_hex_grid.h"

#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_config.h"

#include <array>
#include <utility>

namespace Gamecore::Puzzles::PigeonCatch
{
namespace
{
using Offsets = std::array<std::pair<int, int>, 6>;

// Steps of row and column, in visiting order. From (1, 1) on a long row the upper two are (0, 0)
// and (0, 1).
constexpr Offsets longRowNeighbours = {{{-1, -1}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 0}}};
constexpr Offsets shortRowNeighbours = {{{-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, 0}, {1, 1}}};
}

bool isLongRow(const Config& config, std::uint32_t row)
{
    // By parity alone: any row, on the board or not, has a length.
    const std::uint32_t even = config.getNumRowHexes(0);
    const std::uint32_t odd = config.getNumRowHexes(1);
    return row % 2 == 1 ? odd > even : even > odd;
}

void forEachNeighbourHex(const Config& config, const HexCoords& hex, const std::function<void(const HexCoords&)>& visit)
{
    const Offsets& offsets = isLongRow(config, hex.first) ? longRowNeighbours : shortRowNeighbours;
    for (const auto& [rowStep, columnStep] : offsets)
    {
        // Signed, so that a step up or left from 0 gives -1 and is skipped instead of wrapping.
        const std::int64_t row = std::int64_t(hex.first) + rowStep;
        const std::int64_t column = std::int64_t(hex.second) + columnStep;
        if (row < 0 || column < 0)
            continue;
        const HexCoords neighbour(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
        // isOnBoard must come first, as getHexType fails a check for a hex off the board.
        if (config.isOnBoard(neighbour) && config.getHexType(neighbour) != HexType::Blocked)
            visit(neighbour);
    }
}

bool isSameOrAdjacentHex(const HexCoords& a, const HexCoords& b, const Config& config)
{
    const std::int64_t rowDifference = std::int64_t(a.first) - std::int64_t(b.first);
    const std::int64_t columnDifference = std::int64_t(a.second) - std::int64_t(b.second);
    if (rowDifference < -1 || rowDifference > 1)
        return false;
    if (rowDifference == 0)
        return columnDifference >= -1 && columnDifference <= 1;
    // For b = (1, 1) on a short row, (0, 1) and (0, 2) touch it with differences 0 and 1, while
    // (0, 0) gives -1 and does not.
    if (isLongRow(config, b.first))
        return columnDifference == -1 || columnDifference == 0;
    return columnDifference == 0 || columnDifference == 1;
}
}
