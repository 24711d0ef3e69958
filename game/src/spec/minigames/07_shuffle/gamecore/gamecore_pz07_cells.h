#pragma once

#include "engine/internals/serialize/serializable.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_figure_pos.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Gamecore::Puzzles::Shuffle
{
// A grid of cells, row after row, each empty or set with a value: in a
// figure's mask and in the field a set cell holds 255; on the board it holds
// the number of the figure covering it, or 255 for a wall.
class Cells : public Serializable
{
public:
    static constexpr std::int32_t wall = 255;
    using Cell = std::optional<std::int32_t>;

    // Rows written "{x.x}", each character one cell ("x" set, anything else
    // empty), with anything between the rows ignored. Rows of differing
    // lengths, an empty row or a "}" that closes no row are refused (logged):
    // the grid is then left empty and the answer is false.
    bool load(std::string_view text);

    std::uint32_t getWidth() const { return width_; }
    std::uint32_t getHeight() const { return height_; }
    bool contains(std::int64_t x, std::int64_t y) const;
    // A cell outside the grid is a failed check and reads empty.
    Cell getContent(std::int64_t x, std::int64_t y) const;
    // A cell outside the grid is left alone.
    void setContent(std::int64_t x, std::int64_t y, Cell content);

    // A loaded record may hold another number of cells than its size says.
    bool isWellFormed() const { return cells_.size() == std::size_t(width_) * height_; }

    void serialize(SerializeArchive& arc) override;

private:
    void clear();

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<Cell> cells_;
};

// Whether the mask with its top-left cell at p lies inside the board and
// covers only empty cells or cells of figure i itself.
bool canPlace(const Cells& board, const Cells& mask, const FigurePos& p, std::int32_t i);
// Sets the board under every set cell of the mask to i, whatever it held.
void applyFigure(Cells& board, const Cells& mask, const FigurePos& p, std::int32_t i);
// Empties the board under every set cell of the mask, whatever it held.
void removeFigure(Cells& board, const Cells& mask, const FigurePos& p);
}
