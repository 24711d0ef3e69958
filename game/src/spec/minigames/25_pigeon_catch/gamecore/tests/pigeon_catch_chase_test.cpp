// Where the pigeon flees from a click, how far each hex is from the cage
// and which click the hint points at.
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_chase.h"

#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace PigeonCatchChaseTests
{
using namespace Gamecore::Puzzles::PigeonCatch;
using Strings = std::vector<std::string>;
using Hexes = std::vector<HexCoords>;

// The same path is used for every load, so each board text takes the place of the one before.
const std::string path = "/minigames/pz25_pigeon_catch/config.xml";

// Long rows of five hexes, short of four.
std::string board(const Strings& rowTexts)
{
    // The common elements already hold a skip element; the heading that Config demands is spliced
    // in as one more attribute of it.
    std::string common = GamecoreTest::commonConfigElements();
    const std::string skip = "<skip allow_after_seconds='10'";
    common.replace(common.find(skip), skip.size(), skip + " pigeon_angle='0'");
    // The counts come from the first two texts, so at least two rows are needed, and the later
    // ones must repeat those two lengths in turn.
    std::string text = "<config>" + common + "<map num_rows='" + std::to_string(rowTexts.size()) +
                       "' num_hexes_row0='" + std::to_string(rowTexts.front().size()) + "' num_hexes_row1='" +
                       std::to_string(rowTexts[1].size()) + "'>";
    for (const std::string& row : rowTexts)
        text += "<row>" + row + "</row>";
    return text + "</map><pigeon_animations ccw_dx='0' ccw_dy='0' ccw_rotation='-1' cw_dx='0' cw_dy='0' "
                  "cw_rotation='1' extra_offset_speed='1' extra_rotate_speed='1'/>"
                  "<show_possible_target_hexes value='1'/></config>";
}

// The pigeon stands at (2, 2) with all six neighbours on the board and free.
const Strings open = {"*++++", "++++", "++P++", "++++", "+++++"};
// Only the hexes left and right of the pigeon are free around it.
const Strings corridor = {"*++++", "+--+", "++P++", "+--+", "+++++"};
// The pigeon stands at (0, 4), the end of a long row, with just two neighbours, (0, 3) and (1, 3),
// which also touch each other.
const Strings corner = {"*+++P", "++++", "+++++"};
// Rows 0 and 2 long (four hexes), row 1 short (three).
const Strings small = {"*+++", "+P-", "++++"};

class PigeonCatchChaseTest : public GamecoreTest::MinigameTest
{
protected:
    // Takes the scripted source away, so that a later test does not draw from this one's numbers.
    void TearDown() override { Random15::setSource({}); }

    // A board that fails to load is replaced by the built-in one, so an error here would make the
    // test's coordinates meaningless.
    std::unique_ptr<Model> load(const Strings& rows)
    {
        auto model = loadMinigame<Model>(path, board(rows));
        EXPECT_EQ(errors(), Strings{});
        return model;
    }

    // The lambda owns its copy of the draws and uses up one per call. The script must hold at
    // least as many numbers as are drawn, because front on an empty deque is undefined.
    static void script(std::deque<int> draws)
    {
        Random15::setSource([draws]() mutable {
            const int value = draws.front();
            draws.pop_front();
            return value;
        });
    }
};

TEST_F(PigeonCatchChaseTest, ThePigeonFleesToTheFarSide)
{
    // Moves are played from the board's start before the click, and the last one decides which hex
    // the pigeon came from. In the case of the cage, the pigeon at (1, 0) came from (1, 1), and a
    // click on (2, 1) rules out (2, 0) and (2, 1), which leaves (0, 0) and (0, 1).
    const struct
    {
        const char* name;
        const Strings& rows;
        Hexes moves;
        HexCoords click;
        Hexes expected;
    } cases[] = {
        {"a click on the pigeon frees every neighbour",
         open,
         {},
         {2, 2},
         {{1, 1}, {1, 2}, {2, 1}, {2, 3}, {3, 1}, {3, 2}}},
        {"a click above left drives it below right", open, {}, {1, 1}, {{2, 3}, {3, 1}, {3, 2}}},
        {"the hex it came from is left out", open, {{3, 1}, {2, 2}}, {1, 1}, {{2, 3}, {3, 2}}},
        {"and left out of a click on the pigeon",
         open,
         {{3, 1}, {2, 2}},
         {2, 2},
         {{1, 1}, {1, 2}, {2, 1}, {2, 3}, {3, 2}}},
        {"only the last hex it came from",
         open,
         {{3, 1}, {2, 2}, {2, 3}, {2, 2}},
         {2, 2},
         {{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}}},
        {"the hex it came from above it on a short row",
         open,
         {{0, 2}, {1, 2}},
         {1, 2},
         {{0, 3}, {1, 1}, {1, 3}, {2, 2}, {2, 3}}},
        {"back where it came from when nothing else is left", corridor, {{2, 3}, {2, 2}}, {2, 1}, {{2, 3}}},
        {"the only other way", corridor, {{2, 3}, {2, 2}}, {2, 2}, {{2, 1}}},
        {"a click on the hex it came from", corridor, {{2, 3}, {2, 2}}, {2, 3}, {{2, 1}}},
        {"no way out on the first move", corner, {}, {0, 3}, {}},
        {"no way out when the hex it came from is next to the click", corner, {{1, 3}, {0, 4}}, {0, 3}, {}},
        {"the cage counts as free", small, {{1, 0}}, {2, 1}, {{0, 0}, {0, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.rows);
        for (const HexCoords& hex : c.moves)
            model->movePigeon(hex);
        // Fresh for each case, as the function wants an empty list.
        Hexes found;
        EXPECT_EQ(getPossibleNewHexesForPigeon(*model, c.click, found), c.expected.size());
        // Compares the order too, which is the visiting order of the neighbours: upper row, own
        // row, lower row, each from left to right.
        EXPECT_EQ(found, c.expected);
    }
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(PigeonCatchChaseTest, OnlyFreeHexesNextToThePigeonAreClickable)
{
    const auto model = load(small);
    EXPECT_TRUE(isHexClickable(*model, {1, 1})) << "its own";
    EXPECT_TRUE(isHexClickable(*model, {0, 2}));
    EXPECT_FALSE(isHexClickable(*model, {1, 2})) << "blocked";
    EXPECT_FALSE(isHexClickable(*model, {0, 3})) << "two away";
    EXPECT_FALSE(isHexClickable(*model, {5, 0})) << "off the board";
    // The order matters beyond this list: scores are matched to hexes by index, and a tie goes to
    // the earlier one.
    EXPECT_EQ(getClickableHexes(*model), (Hexes{{1, 1}, {0, 1}, {0, 2}, {1, 0}, {2, 1}, {2, 2}}));
}

TEST_F(PigeonCatchChaseTest, RanksCountMovesFromTheCageAroundBlockedHexes)
{
    const auto model = load(small);
    // The blocked (1, 2) has no entry and forces a way round: (2, 3) is reached through (1, 0),
    // (2, 1) and (2, 2), hence 4.
    const HexRanks expected = {{{0, 0}, 0}, {{0, 1}, 1}, {{1, 0}, 1}, {{0, 2}, 2}, {{1, 1}, 2},
                               {{2, 0}, 2}, {{2, 1}, 2}, {{0, 3}, 3}, {{2, 2}, 3}, {{2, 3}, 4}};
    EXPECT_EQ(rankHexes(model->getConfig()), expected);

    // Hexes cut off from the cage get none.
    const auto island = load({"*+++", "---", "+P++"});
    // The free hexes of row 2 are missing from the map altogether rather than carrying some large
    // rank.
    EXPECT_EQ(rankHexes(island->getConfig()), (HexRanks{{{0, 0}, 0}, {{0, 1}, 1}, {{0, 2}, 2}, {{0, 3}, 3}}));
}

TEST_F(PigeonCatchChaseTest, TheHintPointsAtTheClickOfTheSmallestMeanRank)
{
    constexpr float nowhere = std::numeric_limits<float>::max();
    const auto model = load(small);
    const HexRanks ranks = rankHexes(model->getConfig());
    const std::vector<float> scores = scoreClicks(*model, ranks, getClickableHexes(*model));
    // In the order of the clickable hexes. A click on the pigeon leaves ranks 1, 2, 1, 2 and 3, so
    // 9 / 5. A click on (2, 2) leaves (0, 1), (0, 2) and (1, 0) with ranks 1, 2 and 1, so 4 / 3,
    // the smallest.
    const std::vector<float> expected = {9.0f / 5, 5.0f / 2, 6.0f / 3, 5.0f / 2, 3.0f / 2, 4.0f / 3};
    ASSERT_EQ(scores.size(), expected.size());
    for (std::size_t i = 0; i < scores.size(); ++i)
        EXPECT_FLOAT_EQ(scores[i], expected[i]) << i;
    EXPECT_EQ(chooseHintHex(*model, ranks), HexCoords(2, 2));

    // Equal scores: the earlier hex, the pigeon's own first.
    HexRanks flat = ranks;
    // With every rank 1 each mean is 1 as well, so all six clicks tie.
    for (auto& [hex, rank] : flat)
        rank = 1;
    EXPECT_EQ(chooseHintHex(*model, flat), HexCoords(1, 1));

    // A click that drives the pigeon nowhere scores the largest float.
    const auto cornered = load(corner);
    const std::vector<float> cornerScores =
        scoreClicks(*cornered, rankHexes(cornered->getConfig()), getClickableHexes(*cornered));
    // A click on the pigeon leaves (0, 3) of rank 3 and (1, 3) of rank 4, so 3.5. A click on
    // either neighbour rules out both.
    EXPECT_EQ(cornerScores, (std::vector<float>{3.5f, nowhere, nowhere}));
}

// Cut off from the cage, no click leads anywhere: the hint still answers.
TEST_F(PigeonCatchChaseTest, AHintOnABoardCutOffFromTheCageDoesNotFail)
{
    const auto island = load({"*+++", "---", "+P++"});
    const HexRanks ranks = rankHexes(island->getConfig());
    const std::vector<float> scores = scoreClicks(*island, ranks, getClickableHexes(*island));
    // The pigeon can still move along its row, but only onto hexes without a rank, and that counts
    // like having nowhere to go.
    EXPECT_EQ(scores, std::vector<float>(3, std::numeric_limits<float>::max()));
    // All three scores tie, so the first clickable hex wins, which is the pigeon's own.
    EXPECT_EQ(chooseHintHex(*island, ranks), HexCoords(2, 1));
    EXPECT_EQ(errors(), Strings{});
}

// The k-th candidate swaps with the one a draw modulo k + 1 names; one more draw picks the sound.
TEST_F(PigeonCatchChaseTest, TheFlightIsDrawnFromTheSharedGenerator)
{
    const Hexes three = {{1, 0}, {1, 1}, {1, 2}};
    // Three candidates take two draws to shuffle and one for the sound. With 0, 0, 4 the second
    // swaps with the first, then the third with the first, so (1, 2) leads, and the even 4 gives
    // sound 0. A single candidate needs no shuffling, so its only draw, 9, goes to the sound and
    // gives 1.
    const struct
    {
        std::deque<int> draws;
        Hexes candidates;
        HexCoords target;
        int sound;
    } cases[] = {
        {{1, 2, 5}, three, {1, 0}, 1}, {{0, 0, 4}, three, {1, 2}, 0}, {{2, 1, 7}, three, {1, 1}, 1},
        {{3, 4, 2}, three, {1, 0}, 0}, {{9}, {{4, 4}}, {4, 4}, 1},
    };
    for (const auto& c : cases)
    {
        // Set anew for each case, so draws left over from one case cannot leak into the next.
        script(c.draws);
        const Flight flight = drawFlight(c.candidates);
        EXPECT_EQ(flight.target, c.target);
        EXPECT_EQ(flight.moveSound, c.sound);
    }
}
}
