/*
 * Decides which hexes can be clicked, where the pigeon may flee from a click and which click to
 * hint at. For the hint, rankHexes counts steps from the cage, scoreClicks averages these ranks
 * over the hexes a click leaves open, and chooseHintHex takes the lowest average. The model is
 * only read here; carrying out a move is left to the caller.
 */
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_chase.h"

#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_hex_grid.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"

#include <algorithm>
#include <limits>
#include <set>

namespace Gamecore::Puzzles::PigeonCatch
{
bool isHexClickable(const Model& model, const HexCoords& hex)
{
    const Config& config = model.getConfig();
    return config.isOnBoard(hex) && config.getHexType(hex) != HexType::Blocked &&
           isSameOrAdjacentHex(hex, model.getPigeonPos(), config);
}

std::size_t getPossibleNewHexesForPigeon(const Model& model, const HexCoords& clickedHex, std::vector<HexCoords>& out)
{
    std::vector<HexCoords>& possibleHexes = out;
    ORB_CHECK(possibleHexes.empty());
    possibleHexes.clear();
    const Config& config = model.getConfig();
    const HexCoords& pigeonHex = model.getPigeonPos();
    const std::optional<HexCoords>& previous = model.getPrevPigeonPos();
    const bool onPigeon = clickedHex == pigeonHex;
    forEachNeighbourHex(config, pigeonHex, [&](const HexCoords& neighbour) {
        if ((!previous || *previous != neighbour) && (onPigeon || !isSameOrAdjacentHex(neighbour, clickedHex, config)))
            possibleHexes.push_back(neighbour);
    });
    // The way back opens only when nothing else does, and not if the click is on or beside it. In
    // a dead end, a click on the pigeon itself therefore sends it back.
    if (possibleHexes.empty() && previous && (onPigeon || !isSameOrAdjacentHex(*previous, clickedHex, config)))
        possibleHexes.push_back(*previous);
    ORB_CHECK(!possibleHexes.empty() || (clickedHex != pigeonHex));
    return possibleHexes.size();
}

// The list must not be empty, as front() needs an element. It is taken by value, so shuffling
// leaves the caller's order alone.
Flight drawFlight(std::vector<HexCoords> candidates)
{
    Random15::shuffle(candidates);
    const HexCoords target = candidates.front();
    return {target, Random15::next() % 2};
}

HexRanks rankHexes(const Config& config)
{
    HexRanks ranks;
    const std::uint32_t longest = std::max(config.getNumRowHexes(0), config.getNumRowHexes(1));
    std::vector<HexCoords> frontier;
    // No hex is queued twice, so a full board is room enough. Growing the vector during the walk
    // could invalidate the reference to frontier[i] passed to forEachNeighbourHex.
    frontier.reserve(std::size_t(config.getNumRows()) * longest);
    frontier.push_back(config.getCagePos());
    std::set<HexCoords> queued{config.getCagePos()};
    for (std::uint32_t level = 0; !frontier.empty(); ++level)
    {
        const std::size_t levelSize = frontier.size();
        for (std::size_t i = 0; i < levelSize; ++i)
        {
            const HexCoords& hex = frontier[i];
            ORB_CHECK(ranks.find(hex) == ranks.end());
            ranks[hex] = level;
        }
        for (std::size_t i = 0; i < levelSize; ++i)
            forEachNeighbourHex(config, frontier[i], [&](const HexCoords& neighbour) {
                // A hex beside two hexes of the same level is queued by the first of them only;
                // otherwise the check above would meet it again.
                if (!ranks.contains(neighbour) && queued.insert(neighbour).second)
                    frontier.push_back(neighbour);
            });
        frontier.erase(frontier.begin(), frontier.begin() + std::ptrdiff_t(levelSize));
    }
    return ranks;
}

std::vector<HexCoords> getClickableHexes(const Model& model)
{
    // The pigeon's own hex comes first, which decides ties in chooseHintHex.
    std::vector<HexCoords> clickableHexes{model.getPigeonPos()};
    forEachNeighbourHex(model.getConfig(), model.getPigeonPos(),
                        [&](const HexCoords& neighbour) { clickableHexes.push_back(neighbour); });
    return clickableHexes;
}

std::vector<float> scoreClicks(const Model& model, const HexRanks& ranks, const std::vector<HexCoords>& clickable)
{
    constexpr float nowhere = std::numeric_limits<float>::max();
    std::vector<float> scores;
    scores.reserve(clickable.size());
    std::vector<HexCoords> candidates;
    for (const HexCoords& hex : clickable)
    {
        candidates.clear();
        getPossibleNewHexesForPigeon(model, hex, candidates);
        float sum = 0.0f;
        // A click that leaves the pigeon nowhere to go counts as the worst, and the division by
        // zero is avoided.
        bool ranked = !candidates.empty();
        for (const HexCoords& candidate : candidates)
        {
            const auto it = ranks.find(candidate);
            // A hex cut off from the cage has no rank: such a click leads nowhere.
            if (it == ranks.end())
            {
                ranked = false;
                break;
            }
            sum += static_cast<float>(it->second);
        }
        // Candidates ranked 1, 2 and 1 give 4/3.
        scores.push_back(ranked ? sum / static_cast<float>(candidates.size()) : nowhere);
    }
    return scores;
}

HexCoords chooseHintHex(const Model& model, const HexRanks& ranks)
{
    const std::vector<HexCoords> clickableHexes = getClickableHexes(model);
    const std::vector<float> clickRanks = scoreClicks(model, ranks, clickableHexes);
    ORB_CHECK(clickRanks.size() == clickableHexes.size());
    std::size_t best = 0;
    // The strict comparison keeps the earliest of equal scores. If every click leads nowhere, the
    // pigeon's own hex is returned.
    for (std::size_t i = 1; i < clickRanks.size(); ++i)
        if (clickRanks[i] < clickRanks[best])
            best = i;
    return clickableHexes[best];
}
}
