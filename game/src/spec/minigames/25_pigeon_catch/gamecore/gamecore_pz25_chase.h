#pragma once

#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_hex.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace Gamecore::Puzzles::PigeonCatch
{
class Config;
class Model;

// Each hex joined to the cage by free hexes, with its distance in moves.
using HexRanks = std::map<HexCoords, std::uint32_t>;

// A free hex next to the pigeon, or its own hex.
bool isHexClickable(const Model& model, const HexCoords& hex);

// Where the pigeon may flee from a click on that hex: the neighbours not
// next to the click (all of them for a click on the pigeon), never the hex it
// just came from unless nothing else is left and that one is not next to the
// click either. out must come in empty; answers its length.
std::size_t getPossibleNewHexesForPigeon(const Model& model, const HexCoords& clickedHex, std::vector<HexCoords>& out);

// Where the pigeon flees and which of its two move sounds plays.
struct Flight
{
    HexCoords target;
    // 0 or 1.
    int moveSound = 0;
};

// The candidates shuffled by the shared generator, the first taken; one more
// draw picks the sound. candidates must not be empty.
Flight drawFlight(std::vector<HexCoords> candidates);

// Breadth first from the cage.
HexRanks rankHexes(const Config& config);

// The pigeon's hex, then its neighbours.
std::vector<HexCoords> getClickableHexes(const Model& model);

// Per clickable hex, the mean rank of where a click there could drive the
// pigeon; the largest float for a click that drives it nowhere, or maybe
// onto a hex that has no way to the cage.
std::vector<float> scoreClicks(const Model& model, const HexRanks& ranks, const std::vector<HexCoords>& clickable);

// The clickable hex of the smallest score, the earlier one on a tie.
HexCoords chooseHintHex(const Model& model, const HexRanks& ranks);
}
