#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09_hint_search.h"
#include "game/src/spec/minigames/09_safe_cracking/gamecore/tests/safe_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

// Named, so that its names stay apart from other games' tests built in one unit.
namespace SafeCrackingHintTest
{
using Gamecore::Puzzles::SafeCracking::HintSearch;
using SafeCrackingTest::Model;
using SafeCrackingTest::SafeTest;
using Hint = HintSearch::Hint;
using Digits = std::array<int, 6>;
using Disks = std::array<Digits, 3>;

namespace
{
// The disks of a fresh game, showing 7 7 2 3.
const Disks fresh = {{{7, 7, 7, 7, 7, 7}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}}};

// Disks with their left windows at slot 0, worked out by hand.
struct Arrangement
{
    const char* name;
    const char* solution;
    Disks disks;
    std::optional<Hint> hint;
    std::vector<int> disksOfLegs;
};

class HintSearchTest : public SafeTest
{
protected:
    std::unique_ptr<Model> arranged(const Arrangement& arrangement)
    {
        auto safe = makeSafe();
        setSolution(*safe, arrangement.solution);
        for (int disk = 0; disk < 3; ++disk)
            arrange(*safe, disk, arrangement.disks[disk]);
        return safe;
    }
};

TEST_F(HintSearchTest, EachStepOfTheSearchInTurn)
{
    const Arrangement cases[] = {
        // Window 1 alone is wrong; no turn of the left disk fits, and one
        // slot's turn of the centre disk brings 2 2 into windows 1 and 2.
        {"one turn of the second disk of a window", "7223", fresh, Hint{6, 3}, {1}},
        // Windows 1 and 2 swapped: half a turn of the centre disk.
        {"half a turn", "7573", {{{7, 7, 7, 7, 7, 7}, {2, 2, 2, 5, 2, 2}, {3, 3, 3, 3, 3, 3}}}, Hint{3, 8}, {1}},
        // Windows 2 and 3 wrong. Two slots' turn of the right disk brings the
        // 3 two slots clockwise of its left window there and the 5 opposite
        // it to window 3 ...
        {"a turn bringing a digit to the left window",
         "7735",
         {{{7, 7, 7, 7, 7, 7}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 5}}},
         Hint{12, 8},
         {2}},
        // ... and here the 5 one slot clockwise of it goes to window 3.
        {"a turn bringing a digit to the right window",
         "7735",
         {{{7, 7, 7, 7, 7, 7}, {2, 2, 2, 2, 2, 2}, {3, 5, 3, 3, 3, 3}}},
         Hint{11, 13},
         {2}},
        // Windows 1 and 2 wrong, no turn of the centre disk mends both: the 2
        // in window 2 goes to window 1.
        {"a window further right", "7233", fresh, Hint{8, 3}, {1}},
        {"a window further right, three disks away", "3993", fresh, Hint{13, 8, 3, 0}, {2, 1, 0}},
        // Window 0 wants a 5: the one on the right disk is taken before the
        // one on the left disk beside the window.
        {"a hidden digit far away first",
         "5993",
         {{{7, 7, 5, 7, 7, 7}, {2, 2, 2, 2, 2, 2}, {3, 5, 3, 3, 3, 3}}},
         Hint{11, 8, 3, 0},
         {2, 1, 0}},
        // Both far disks hold a 5: the left one of them is searched first.
        {"the far disks from the left",
         "5223",
         {{{7, 7, 7, 7, 7, 7}, {2, 5, 2, 2, 2, 2}, {3, 5, 3, 3, 3, 3}}},
         Hint{6, 3, 0},
         {1, 0}},
        // Window 2 wants a 7; the windows left of it show 7s, but only the
        // left disk's hidden 7s are taken, the first by slot.
        {"a hidden digit far away, moving right", "7779", fresh, Hint{1, 3, 8}, {0, 1}},
        {"a hidden digit beside the window",
         "5993",
         {{{7, 7, 5, 7, 7, 7}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}}},
         Hint{2, 0},
         {0}},
        // Window 2 wants a 5: the right disk is searched before the centre one.
        {"the right disk beside the window first",
         "7759",
         {{{7, 7, 7, 7, 7, 7}, {2, 5, 2, 2, 2, 2}, {3, 3, 5, 3, 3, 3}}},
         Hint{12, 8},
         {2}},
        {"no such digit anywhere", "1234", fresh, std::nullopt, {}},
        {"solved", "7723", fresh, std::nullopt, {}},
    };
    for (const Arrangement& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto safe = arranged(c);
        const HintSearch search(*safe);
        const std::optional<Hint> hint = search.find();
        EXPECT_EQ(hint, c.hint);
        if (hint)
            EXPECT_EQ(search.legDisks(*hint), c.disksOfLegs);
    }
    EXPECT_EQ(log_.errors(), std::vector<std::string>{});
}

TEST_F(HintSearchTest, NoSingleTurnForThreeWrongWindowsOrTwoApart)
{
    // Every disk holds each wanted digit somewhere.
    const Digits mixed = {5, 6, 7, 2, 3, 5};
    // The windows show 5 2 2 2: wrong are 0 and 2, 0 and 3, 1 and 3, three, all.
    for (const char* solution : {"7232", "7223", "5723", "5777", "9999"})
    {
        SCOPED_TRACE(solution);
        const auto safe = arranged({"", solution, {mixed, mixed, mixed}, std::nullopt, {}});
        ASSERT_FALSE(safe->isSolved());
        EXPECT_EQ(HintSearch(*safe).tryImmediateWinHint(), std::nullopt);
    }
}

TEST_F(HintSearchTest, ATurnedDiskIsReadFromItsWindows)
{
    // The centre disk turned so that slot 2 stands at its left window: its
    // own slot there holds a stale 9, read as window 1's 7. The first 2 by
    // slot is slot 0, four slots clockwise of the left window.
    const auto safe =
        arranged({"", "7573", {{{7, 7, 7, 7, 7, 7}, {2, 2, 9, 2, 2, 5}, {3, 3, 3, 3, 3, 3}}}, std::nullopt, {}});
    safe->getDisk(1).moveSlots(2);
    const HintSearch search(*safe);
    EXPECT_EQ(search.find(), (Hint{3, 8}));
    EXPECT_EQ(search.tryHiddenDigitsHintFromDisk(5, 1, 1), std::nullopt);
    EXPECT_EQ(search.tryHiddenDigitsHintFromDisk(2, 1, 1), (Hint{9, 3}));
}

TEST_F(HintSearchTest, PathsWalkThroughTheSharedWindows)
{
    const auto safe = makeSafe();
    const HintSearch search(*safe);
    const struct
    {
        int from;
        int to;
        Hint path;
    } cases[] = {
        {11, 0, {11, 8, 3, 0}}, {0, 11, {0, 3, 8, 11}}, {13, 3, {13, 8, 3}}, {1, 13, {1, 3, 8, 13}},
        {6, 13, {6, 8, 13}},    {14, 6, {14, 8, 6}},    {8, 3, {8, 3}},      {4, 0, {4, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search.buildHintPath(c.from, c.to), c.path) << c.from << " " << c.to;
}
}
}
