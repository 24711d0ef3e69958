#pragma once

#include "engine/internals/serialize/serializable.h"

#include <cstdint>

namespace Gamecore::Puzzles::Shuffle
{
// A cell of the field: x counts columns from the left, y rows from the top.
struct FigurePos : public Serializable
{
    FigurePos() = default;
    FigurePos(std::int32_t x, std::int32_t y) : x(x), y(y) {}

    void serialize(SerializeArchive& arc) override;

    bool operator==(const FigurePos& other) const { return x == other.x && y == other.y; }

    std::int32_t x = 0;
    std::int32_t y = 0;
};
}
