/*
 * Checks the cell grid that serves both as a board and as the mask of a figure: how its text form
 * is parsed, what happens outside its edges, and how canPlace, applyFigure and removeFigure lay a
 * mask over a board. Grids are built from text with grid(), and most results are compared as the
 * list of occupied cells that setCells() returns.
 */
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_cells.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ShuffleCellsTests
{
using Gamecore::Puzzles::Shuffle::Cells;
using Gamecore::Puzzles::Shuffle::FigurePos;
using Points = std::vector<std::pair<int, int>>;

namespace
{
// Lists the occupied cells row by row, so expected lists must follow that order: "{xx.}{.x.}"
// gives (0, 0), (1, 0), (1, 1).
Points setCells(const Cells& cells)
{
    Points set;
    for (std::uint32_t y = 0; y < cells.getHeight(); ++y)
    {
        for (std::uint32_t x = 0; x < cells.getWidth(); ++x)
        {
            if (cells.getContent(x, y))
                set.emplace_back(int(x), int(y));
        }
    }
    return set;
}

Cells grid(const char* text)
{
    Cells cells;
    EXPECT_TRUE(cells.load(text)) << text;
    return cells;
}

TEST(ShuffleCellsTest, CellTextIsAcceptedOrRefused)
{
    struct Case
    {
        const char* text;
        bool accepted;
        std::uint32_t width, height;
        Points walls;
        const char* logged;
    };
    // Rows count from 0 in the messages. Text between rows is skipped, and inside a row any
    // character but a lower-case x makes an empty cell, so "{a#X}" is three empty cells.
    const Case cases[] = {
        {"{xx.}{.x.}", true, 3, 2, {{0, 0}, {1, 0}, {1, 1}}, nullptr},
        {"{x.x}\n{...}", true, 3, 2, {{0, 0}, {2, 0}}, nullptr},
        {" {x}, {.} ;{x} ", true, 1, 3, {{0, 0}, {0, 2}}, nullptr},
        {"", true, 0, 0, {}, nullptr},
        {"{a#X}", true, 3, 1, {}, nullptr},
        // An unclosed row is dropped, as is a row another "{" cuts short.
        {"{x.}{..}{.x", true, 2, 2, {{0, 0}}, "lineBegin == NULL"},
        {"{x.{.x}", true, 2, 1, {{1, 0}}, "lineBegin == NULL"},
        {"{x.}{...}", false, 0, 0, {}, "row 1 has 3 cells"},
        {"{x.}{.}", false, 0, 0, {}, "row 1 has 1 cells"},
        {"}{x}", false, 0, 0, {}, "closes no row"},
        {"{x}}", false, 0, 0, {}, "closes no row"},
        {"{x}{}", false, 0, 0, {}, "row 1 has 0 cells"},
        {"{}", false, 0, 0, {}, "row 0 has 0 cells"},
    };
    LogCapture log;
    for (const Case& text : cases)
    {
        SCOPED_TRACE(text.text);
        log.clear();
        Cells cells;
        // The grid starts out filled, so a refused text must also clear what was there before.
        cells.load("{xx}{xx}");
        EXPECT_EQ(cells.load(text.text), text.accepted);
        EXPECT_EQ(cells.getWidth(), text.width);
        EXPECT_EQ(cells.getHeight(), text.height);
        EXPECT_TRUE(cells.isWellFormed());
        EXPECT_EQ(setCells(cells), text.walls);
        if (text.logged)
            EXPECT_TRUE(log.contains(text.logged));
        else
            EXPECT_EQ(log.errors(), std::vector<std::string>{});
    }
}

TEST(ShuffleCellsTest, ACellOutsideTheGridReadsEmptyAndIsNotWritten)
{
    LogCapture log;
    Cells cells = grid("{xx}{xx}");
    // A coordinate of -1 has to fail the same check as one past the end, though that check names
    // no lower bound.
    for (const auto& [x, y] : Points{{2, 0}, {0, 2}, {-1, 0}, {0, -1}})
    {
        log.clear();
        cells.setContent(x, y, 3);
        EXPECT_FALSE(cells.getContent(x, y));
        EXPECT_TRUE(log.hasFailedCheck("x < width_ && y < height_"));
    }
    EXPECT_EQ(setCells(cells), (Points{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

TEST(ShuffleCellsTest, AFigureFitsInsideOnEmptyCellsOrOnItsOwn)
{
    const Cells domino = grid("{xx}");
    Cells board = grid("{....}{....}");
    Cells held = board;
    held.setContent(0, 1, 1);
    held.setContent(1, 1, 1);
    // Both variants change only (1, 1), the right half of figure 1, so that single cell decides
    // whether the domino may stay at (0, 1).
    Cells walled = held;
    walled.setContent(1, 1, Cells::wall);
    Cells other = held;
    other.setContent(1, 1, 0);
    struct Case
    {
        const char* name;
        const Cells& board;
        FigurePos at;
        bool fits;
    };
    // The domino is two cells wide on a board of four: at x = 2 it covers columns 2 and 3, at x =
    // 3 it would need column 4. For 2147483647, adding the mask's second column would overflow a
    // 32-bit integer, and the answer must still be no.
    const Case cases[] = {
        {"at the right edge", board, {2, 0}, true},   {"past the right edge", board, {3, 0}, false},
        {"left of the field", board, {-1, 0}, false}, {"above the field", board, {0, -1}, false},
        {"below the field", board, {0, 2}, false},    {"far past the edge", board, {2147483647, 0}, false},
        {"on its own cells", held, {0, 1}, true},     {"on a wall", walled, {0, 1}, false},
        {"on figure 0", other, {0, 1}, false},
    };
    for (const Case& place : cases)
        EXPECT_EQ(canPlace(place.board, domino, place.at, 1), place.fits) << place.name;

    // Only the mask's set cells block.
    const Cells corner = grid("{x.}{..}");
    // The mask's empty cells lie over figure 1 at (0, 1) and the wall at (1, 1).
    EXPECT_TRUE(canPlace(walled, corner, {0, 0}, 1));
}

TEST(ShuffleCellsTest, ApplyAndRemoveWriteUnderTheMaskAndLeaveTheOutsideAlone)
{
    const Cells ell = grid("{x.}{xx}");
    Cells board = grid("{x...}{....}");
    applyFigure(board, ell, {0, 0}, 4);
    EXPECT_EQ(board.getContent(0, 0), 4) << "whatever it held";
    EXPECT_EQ(board.getContent(0, 1), 4);
    EXPECT_EQ(board.getContent(1, 1), 4);
    EXPECT_FALSE(board.getContent(1, 0));

    // Partly outside: only the cells on the board change.
    applyFigure(board, ell, {3, 0}, 5);
    // The mask covers (3, 0), (3, 1) and (4, 1), and the last is off the board.
    EXPECT_EQ(board.getContent(3, 0), 5);
    EXPECT_EQ(board.getContent(3, 1), 5);
    EXPECT_EQ(setCells(board), (Points{{0, 0}, {3, 0}, {0, 1}, {1, 1}, {3, 1}}));
    // One row higher the mask covers (3, -1), (3, 0) and (4, 0), so just (3, 0) is cleared.
    removeFigure(board, ell, {3, -1});
    EXPECT_EQ(setCells(board), (Points{{0, 0}, {0, 1}, {1, 1}, {3, 1}}));

    // Whatever figure or wall lies under the mask.
    board.setContent(1, 1, Cells::wall);
    removeFigure(board, ell, {0, 0});
    EXPECT_EQ(setCells(board), (Points{{3, 1}}));
}
}
}
