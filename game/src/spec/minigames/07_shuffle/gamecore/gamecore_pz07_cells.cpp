/*
 * Holds a grid as a single vector, row after row, and fills it from text with one pair of braces
 * per row. The same type serves as figure mask and as board. To place a figure, the set cells of
 * its mask are shifted by its top-left position, and the board cells found there are tested,
 * written or emptied. Only canPlace judges the fit; writing and emptying go ahead without asking.
 */
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_cells.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>

namespace Gamecore::Puzzles::Shuffle
{
namespace
{
// Calls visit(x, y) for every set cell of the mask.
template <class Visit>
void forEachSetCell(const Cells& mask, Visit visit)
{
    // Coordinates are passed on as 64-bit values, so adding a placement near the limits of int
    // cannot overflow.
    for (std::uint32_t y = 0; y < mask.getHeight(); ++y)
    {
        for (std::uint32_t x = 0; x < mask.getWidth(); ++x)
        {
            if (mask.getContent(x, y))
                visit(std::int64_t(x), std::int64_t(y));
        }
    }
}
}

void Cells::clear()
{
    width_ = 0;
    height_ = 0;
    cells_.clear();
}

bool Cells::load(std::string_view text)
{
    clear();
    // Holds the index just after the open brace, and nothing between rows. In "{x.}{..}" the first
    // row opens with 1 and closes at 3, giving "x." and a width of 2; the second raises the height
    // to 2.
    std::optional<std::size_t> rowStart;
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        if (text[at] == '{')
        {
            // The open row is dropped; the new one starts here.
            ORB_CHECK_AS(!rowStart, "lineBegin == NULL");
            rowStart = at + 1;
        }
        else if (text[at] == '}')
        {
            if (!rowStart)
            {
                ORB_LOG_ERROR("cell text: \"}\" at %zu closes no row", at);
                clear();
                return false;
            }
            const std::string_view row = text.substr(*rowStart, at - *rowStart);
            rowStart.reset();
            // A width of 0 means that no row has been read yet. The first row sets the width, and
            // the later ones must match it.
            if (row.empty() || (width_ != 0 && row.size() != width_))
            {
                ORB_LOG_ERROR("cell text: row %u has %zu cells, the rows need %u and at least one", height_, row.size(),
                              width_);
                clear();
                return false;
            }
            width_ = static_cast<std::uint32_t>(row.size());
            for (const char cell : row)
                cells_.push_back(cell == 'x' ? Cell(wall) : Cell());
            ++height_;
        }
    }
    // An unclosed row is dropped.
    ORB_CHECK_AS(!rowStart, "lineBegin == NULL");
    // Text without any row also ends here, as an accepted grid of 0 by 0.
    return true;
}

bool Cells::contains(std::int64_t x, std::int64_t y) const
{
    // Testing x alone matters: on a width of 4, (4, 0) would give index 4, which is cell (0, 1).
    // The last test covers a loaded record with fewer cells than its size promises.
    return x >= 0 && y >= 0 && x < width_ && y < height_ && std::size_t(y * width_ + x) < cells_.size();
}

Cells::Cell Cells::getContent(std::int64_t x, std::int64_t y) const
{
    ORB_CHECK_AS(contains(x, y), "x < width_ && y < height_");
    return contains(x, y) ? cells_[std::size_t(y * width_ + x)] : Cell();
}

void Cells::setContent(std::int64_t x, std::int64_t y, Cell content)
{
    if (contains(x, y))
        cells_[std::size_t(y * width_ + x)] = content;
}

void Cells::serialize(SerializeArchive& arc)
{
    arc % width_ % height_;
    // The count, then each cell as a nested "set" flag and, when set, its value.
    serializeNested(arc, cells_, [](SerializeArchive& a, std::vector<Cell>& cells) {
        // A negative count is read as zero. The count is stored apart from width and height, so
        // the two can disagree after a load; isWellFormed tells.
        if (a.isSaving())
            SerializeContainers::saveCount(a, cells.size());
        else
            cells.assign(std::size_t(std::max(SerializeContainers::loadCount(a), 0)), Cell());
        for (Cell& cell : cells)
            serializeNested(a, cell, [](SerializeArchive& b, Cell& content) { serializeOptional(b, content); });
    });
}

bool canPlace(const Cells& board, const Cells& mask, const FigurePos& p, std::int32_t i)
{
    if (p.x < 0 || p.y < 0)
        return false;
    // The mask's whole rectangle must fit, its empty cells included. A mask 2 wide at x = 3 on a
    // board 4 wide needs 5 columns and is refused.
    if (std::int64_t(p.x) + mask.getWidth() > board.getWidth() ||
        std::int64_t(p.y) + mask.getHeight() > board.getHeight())
        return false;
    bool fits = true;
    forEachSetCell(mask, [&](std::int64_t x, std::int64_t y) {
        // After the tests above, only a board with too few stored cells can get here; such a cell
        // does not block.
        if (!board.contains(p.x + x, p.y + y))
            return;
        const Cells::Cell held = board.getContent(p.x + x, p.y + y);
        // The figure's own number is allowed, so it can shift by one cell onto part of its present
        // place.
        if (held && *held != i)
            fits = false;
    });
    return fits;
}

void applyFigure(Cells& board, const Cells& mask, const FigurePos& p, std::int32_t i)
{
    forEachSetCell(mask, [&](std::int64_t x, std::int64_t y) { board.setContent(p.x + x, p.y + y, i); });
}

void removeFigure(Cells& board, const Cells& mask, const FigurePos& p)
{
    forEachSetCell(mask, [&](std::int64_t x, std::int64_t y) { board.setContent(p.x + x, p.y + y, Cells::Cell()); });
}
}
