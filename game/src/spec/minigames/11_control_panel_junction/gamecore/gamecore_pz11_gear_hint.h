#pragma once

#include <cstdint>
#include <optional>

namespace Gamecore::Puzzles::ControlPanelJunction
{
class Model;

// A move the hint shows: a free gear standing on source belongs, or one of
// its size does, on destination.
struct GearHint
{
    std::uint32_t source = 0;
    std::uint32_t destination = 0;
};

// Gears of equal collision diameter stand in for each other. The first
// solution peg that is empty, else the first that holds a gear of another
// size, is the destination; the source is the lowest peg not rightly taken
// that holds a free gear of the size needed. None when the puzzle is solved,
// has no gears, or no such pair of pegs exists.
std::optional<GearHint> chooseGearHint(const Model& model);
}
