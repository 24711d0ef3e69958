// The pigeon catch's board file, its hex geometry and its record.
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_chase.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_hex_grid.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"
#include "game/src/spec/minigames/tests/sample_config_text.h"

#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace PigeonCatchModelTests
{
using namespace Gamecore::Puzzles::PigeonCatch;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;
using Hexes = std::vector<HexCoords>;

const std::string path = "/minigames/pz25_pigeon_catch/config.xml";
constexpr float pi = std::numbers::pi_v<float>;

// An empty text gives a row element without a text node, which is how the case of the empty row is
// made.
std::string rows(const Strings& texts)
{
    std::string text;
    for (const std::string& row : texts)
        text += "<row>" + row + "</row>";
    return text;
}

// The game's skip heading sits on the common skip element.
std::string withSkipAngle(const std::string& degrees)
{
    std::string common = GamecoreTest::commonConfigElements();
    // Must match the start of the common skip element exactly. If it were not found, replace would
    // get npos as its position and throw std::out_of_range.
    const std::string skip = "<skip allow_after_seconds='10'";
    return common.replace(common.find(skip), skip.size(), skip + " pigeon_angle='" + degrees + "'");
}

// The counts are passed apart from the row texts so that a case can make them disagree. The
// default turns, turn speed and skip heading are in degrees.
std::string board(unsigned numRows, unsigned row0, unsigned row1, const Strings& rowTexts,
                  const std::string& animations = "ccw_dx='-10' ccw_dy='5' ccw_rotation='-30' cw_dx='10' cw_dy='-5' "
                                                  "cw_rotation='45' extra_offset_speed='100' extra_rotate_speed='90'",
                  const std::string& skipAngle = "90")
{
    return "<config>" + withSkipAngle(skipAngle) + "<map num_rows='" + std::to_string(numRows) + "' num_hexes_row0='" +
           std::to_string(row0) + "' num_hexes_row1='" + std::to_string(row1) + "'>" + rows(rowTexts) +
           "</map><pigeon_animations " + animations + "/><show_possible_target_hexes value='0'/></config>";
}

// Removes the first occurrence only. The part must be present, since erasing at npos throws.
std::string without(std::string text, const std::string& part)
{
    return text.erase(text.find(part), part.size());
}

// Four long rows of four and short of three: the cage top left, the pigeon
// in the middle, one blocked hex.
std::string smallBoard()
{
    return board(3, 4, 3, {"*+++", "+P-", "++++"});
}

class PigeonCatchModelTest : public GamecoreTest::MinigameTest
{
protected:
    // Does not look at the errors, because many tests here load a faulty text on purpose.
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }

    // Gathers the hexes in the order they are visited, so that a comparison checks the order as
    // well as the set.
    static Hexes neighbours(const Config& config, const HexCoords& hex)
    {
        Hexes found;
        forEachNeighbourHex(config, hex, [&](const HexCoords& neighbour) { found.push_back(neighbour); });
        return found;
    }
};

TEST_F(PigeonCatchModelTest, ReadsTheBoardRowByRow)
{
    // Pigeon, cage and blocked hexes all share the first row, so that one row shows how each
    // character is read.
    const auto model = load(board(3, 5, 4, {"+P*--", "++++", "+++++"}));
    const Config& config = model->getConfig();
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(config.getNumRows(), 3u);
    EXPECT_EQ(config.getNumRowHexes(2), 5u);
    EXPECT_EQ(config.getNumRowHexes(1), 4u);
    EXPECT_EQ(config.getPigeonStartPos(), HexCoords(0, 1));
    EXPECT_EQ(config.getCagePos(), HexCoords(0, 2));
    // The pigeon's own hex, column 1, reads as Free: its position is kept apart from the hex
    // types.
    const std::vector<HexType> firstRow = {HexType::Free, HexType::Free, HexType::Cage, HexType::Blocked,
                                           HexType::Blocked};
    for (std::uint32_t column = 0; column < 5; ++column)
        EXPECT_EQ(config.getHexType({0, column}), firstRow[column]) << column;
    // Rows of 5, 4 and 5 hexes; blocked ones have an entry too.
    EXPECT_EQ(config.getHexTypes().size(), 14u);
    // The file's -30 degrees; the tolerance takes up the rounding of the conversion to radians.
    EXPECT_NEAR(config.getCcwAnimRotation(), -pi / 6, 1e-6);
    EXPECT_NEAR(config.getCwAnimRotation(), pi / 4, 1e-6);
    // Offsets are stored as read, without a conversion, so they can be compared exactly.
    EXPECT_EQ(config.getCcwAnimOffset().x, -10.0f);
    EXPECT_EQ(config.getCwAnimOffset().y, -5.0f);
    EXPECT_EQ(config.getExtraOffsetSpeed(), 100.0f);
    EXPECT_NEAR(config.getExtraRotateSpeed(), pi / 2, 1e-6);
    EXPECT_FALSE(config.getShowPossibleTargetHexes());
    EXPECT_EQ(model->getPigeonPos(), HexCoords(0, 1));
    EXPECT_FALSE(model->isSolved());
    // Compares addresses: the lookup by name must give the very object that registration returns.
    EXPECT_EQ(Gamecore::PuzzleDescBase::find("pigeon_catch"), &registration());
}

// The skip heading is reduced into one turn.
TEST_F(PigeonCatchModelTest, SkipHeadingsComeWithinOneTurn)
{
    const struct
    {
        const char* degrees;
        // One turn is added to -90, giving 270 degrees, and taken from 450, giving 90. A full 360
        // comes back to 0.
        float radians;
    } cases[] = {{"-90", 3 * pi / 2}, {"450", pi / 2}, {"0", 0.0f}, {"360", 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        const auto model = load(board(3, 4, 3, {"*+++", "+P-", "++++"},
                                      "ccw_dx='0' ccw_dy='0' ccw_rotation='-1' cw_dx='0' cw_dy='0' cw_rotation='1' "
                                      "extra_offset_speed='1' extra_rotate_speed='1'",
                                      c.degrees));
        EXPECT_NEAR(model->getConfig().getSkipPigeonAngle(), c.radians, 1e-5);
    }
}

// Each fault stops the load at its message; the game plays the built-in board.
TEST_F(PigeonCatchModelTest, EachFaultOfTheFileStopsTheLoadWithItsMessage)
{
    // Apart from the fault it is named for, each text is meant to pass the checks that come
    // earlier, as the first failure hides the rest. With 5 and 7, for example, the row texts have
    // just those lengths and only the difference is wrong. The case without pigeon and cage pins
    // the order of those two checks. The last two cases drop a required attribute, so the message
    // there comes from the caught attribute exception and not from a check in Config.
    const struct
    {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"two rows", board(2, 4, 3, {"*+++", "+P-"}), "invalid num_rows: 2 (expected at least 3)"},
        {"short even rows", board(3, 2, 3, {"*+", "+P-", "++"}), "invalid num_hexes_row0: 2 (expected at least 3)"},
        {"short odd rows", board(3, 4, 2, {"*+++", "P-", "++++"}), "invalid num_hexes_row1: 2 (expected at least 3)"},
        {"counts two apart", board(3, 5, 7, {"*++++", "+P+++++", "+++++"}),
         "num_hexes_row0 (5) and num_hexes_row1 (7) must differ exactly by 1"},
        {"equal counts", board(3, 4, 4, {"*+++", "+P++", "++++"}),
         "num_hexes_row0 (4) and num_hexes_row1 (4) must differ exactly by 1"},
        {"a row too many", board(3, 4, 3, {"*+++", "+P-", "++++", "+++"}), "unexpected! expected only 3 rows"},
        {"an empty row", board(3, 4, 3, {"*+++", "", "++++"}), "<row> has no inner text"},
        {"a row too short", board(3, 4, 3, {"*+++", "+P", "++++"}),
         "<row> inner text has wrong length 2 (expected: 3)"},
        {"two cages", board(3, 4, 3, {"*+++", "+P*", "++++"}),
         "duplicate cage position (1,2) - only one cage hex is supported"},
        {"two pigeons", board(3, 4, 3, {"*+P+", "+P-", "++++"}),
         "duplicate pigeon start position (1,1): already set to (0,2)"},
        {"an unknown hex", board(3, 4, 3, {"*+++", "+P-", "++x+"}), "unrecognized hex type: x"},
        {"a row too few", board(3, 4, 3, {"*+++", "+P-"}), "not enough rows described: 2 (expecting 3)"},
        {"no pigeon", board(3, 4, 3, {"*+++", "+--", "++++"}), "pigeon start position not found"},
        {"no cage", board(3, 4, 3, {"++++", "+P-", "++++"}), "cage position not found"},
        {"no pigeon nor cage: the pigeon first", board(3, 4, 3, {"++++", "+--", "++++"}),
         "pigeon start position not found"},
        {"a level counter-clockwise turn",
         board(3, 4, 3, {"*+++", "+P-", "++++"},
               "ccw_dx='0' ccw_dy='0' ccw_rotation='0' cw_dx='0' cw_dy='0' "
               "cw_rotation='1' extra_offset_speed='1' extra_rotate_speed='1'"),
         "ccw_rotation must be < 0"},
        {"a level clockwise turn",
         board(3, 4, 3, {"*+++", "+P-", "++++"},
               "ccw_dx='0' ccw_dy='0' ccw_rotation='-1' cw_dx='0' cw_dy='0' "
               "cw_rotation='0' extra_offset_speed='1' extra_rotate_speed='1'"),
         "cw_rotation must be > 0"},
        {"no turn speed",
         board(3, 4, 3, {"*+++", "+P-", "++++"},
               "ccw_dx='0' ccw_dy='0' ccw_rotation='-1' cw_dx='0' cw_dy='0' cw_rotation='1' "
               "extra_offset_speed='1'"),
         "could not parse file \"" + path + "\": TiXmlExt::AttributeException caught"},
        {"no skip heading", without(smallBoard(), " pigeon_angle='90'"),
         "could not parse file \"" + path + "\": TiXmlExt::AttributeException caught"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        const Strings logged = errors();
        // Has to stop the test when nothing was logged, as logged.back() below needs at least one
        // line.
        ASSERT_GE(logged.size(), 1u);
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(logged);
        // The fault's own message comes first, and the report that the whole file was given up
        // closes the log.
        EXPECT_NE(logged.back().find("could not parse file"), std::string::npos);
        // The built-in board: five rows of five and six, the cage in the corner.
        const Config& config = model->getConfig();
        // None of the faulty texts has five rows, so this shows that the built-in board is in
        // place and not a half-read one.
        EXPECT_EQ(config.getNumRows(), 5u);
        EXPECT_EQ(config.getNumRowHexes(1), 6u);
        // Three rows of five and two rows of six. Hexes stored before the fault must be gone or
        // overwritten.
        EXPECT_EQ(config.getHexTypes().size(), 27u);
        EXPECT_EQ(config.getHexType({0, 0}), HexType::Cage);
        EXPECT_EQ(config.getCagePos(), HexCoords(0, 0));
        // Where a text has a single pigeon it is not at (2, 2), so the model must have taken its
        // position from the built-in board after the failure.
        EXPECT_EQ(model->getPigeonPos(), HexCoords(2, 2));
        EXPECT_EQ(config.getCcwAnimOffset().x, -1.0f);
        EXPECT_NEAR(config.getCwAnimRotation(), pi / 4, 1e-6);
        EXPECT_TRUE(config.getShowPossibleTargetHexes());
        EXPECT_EQ(config.getSkipPigeonAngle(), 0.0f);
    }
}

TEST_F(PigeonCatchModelTest, RowLogLinesNameTheirRow)
{
    // The unknown character is in the third row, which the log prefix counts as 2.
    load(board(3, 4, 3, {"*+++", "+P-", "++y+"}));
    EXPECT_TRUE(log_.contains("row #2")) << ::testing::PrintToString(log_.lines());
}

TEST_F(PigeonCatchModelTest, NeighboursComeInTheirOrderForLongAndShortRows)
{
    // For (1, 0) on a short row the candidates are (0, 0), (0, 1), (0, -1), (1, 1), (2, 0) and (2,
    // 1), and the one with the negative column drops out. For (1, 3), the end of a long row of
    // four, the short rows have no column 3, which leaves (0, 2), (1, 2) and (2, 2).
    const struct
    {
        const char* name;
        std::string text;
        HexCoords hex;
        Hexes expected;
    } cases[] = {
        {"short row between long ones",
         board(3, 4, 3, {"*+++", "P++", "++++"}),
         {1, 0},
         {{0, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}}},
        {"long row between short ones", board(3, 3, 4, {"*++", "P+++", "+++"}), {0, 0}, {{0, 1}, {1, 0}, {1, 1}}},
        {"long row in the middle",
         board(3, 3, 4, {"*++", "+P++", "+++"}),
         {1, 1},
         {{0, 0}, {0, 1}, {1, 0}, {1, 2}, {2, 0}, {2, 1}}},
        {"long row's last hex", board(3, 3, 4, {"*++", "+++P", "+++"}), {1, 3}, {{0, 2}, {1, 2}, {2, 2}}},
        {"blocked hexes are left out, the cage is not",
         board(3, 4, 3, {"*-++", "P-+", "+-++"}),
         {1, 0},
         {{0, 0}, {2, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        // After an error the built-in board would be in use, and comparing its neighbours would
        // say nothing about this case.
        ASSERT_EQ(errors(), Strings{});
        EXPECT_EQ(neighbours(model->getConfig(), c.hex), c.expected);
    }
    // The odd rows are the long ones here, the reverse of the small board, so the answer must come
    // from the counts and not from a fixed parity.
    const auto model = load(board(3, 3, 4, {"*++", "+P++", "+++"}));
    EXPECT_FALSE(isLongRow(model->getConfig(), 0));
    EXPECT_TRUE(isLongRow(model->getConfig(), 1));
    EXPECT_TRUE(isLongRow(model->getConfig(), 7)) << "any odd row";
}

TEST_F(PigeonCatchModelTest, AdjacencyIsGeometryAndCountsAHexItself)
{
    // Rows 0 and 2 long (four hexes), row 1 short.
    const auto model = load(smallBoard());
    const Config& config = model->getConfig();
    // Pairs on neighbouring rows appear in both orders, because the function picks its rule by the
    // row of the second hex: (1, 1) to (0, 2) goes by the long row, (0, 2) to (1, 1) by the short
    // one, and both must agree. Two hexes of the same row touch only when their columns differ by
    // at most 1.
    const struct
    {
        HexCoords a;
        HexCoords b;
        bool adjacent;
    } cases[] = {
        {{1, 1}, {1, 1}, true},
        {{1, 0}, {1, 1}, true},
        {{1, 3}, {1, 1}, false},
        {{1, 1}, {0, 1}, true},
        {{1, 1}, {0, 2}, true},
        {{1, 1}, {0, 0}, false},
        {{0, 1}, {1, 1}, true},
        {{0, 2}, {1, 1}, true},
        {{0, 0}, {1, 1}, false},
        {{2, 1}, {0, 1}, false},
        {{1, 2}, {1, 1}, true},
        // Blocked hexes and positions off the board are geometry all the same.
        {{1, 9}, {1, 8}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSameOrAdjacentHex(c.a, c.b, config), c.adjacent)
            << c.a.first << "," << c.a.second << " to " << c.b.first << "," << c.b.second;
}

TEST_F(PigeonCatchModelTest, MovesSkipAndResetKeepThePreviousHex)
{
    const auto model = load(smallBoard());
    model->movePigeon({1, 0});
    EXPECT_EQ(model->getPrevPigeonPos(), HexCoords(1, 1));
    model->setPigeonAngle(1.5f);
    // The pigeon already stands there. Letting such a move through would make the previous hex
    // equal to the current one.
    model->movePigeon({1, 0});
    EXPECT_TRUE(log_.hasFailedCheck("newPos != pigeonPos_"));
    model->skip();
    EXPECT_TRUE(model->isSolved());
    // A skip puts the pigeon on the cage itself, which is what makes the puzzle count as solved.
    EXPECT_EQ(model->getPigeonPos(), HexCoords(0, 0));
    // The skip counts as a move: the hex it left becomes the previous one, replacing (1, 1).
    EXPECT_EQ(model->getPrevPigeonPos(), HexCoords(1, 0));
    // Not the 1.5 set above but the 90 degrees of the board's skip heading.
    EXPECT_NEAR(model->getPigeonAngle(), pi / 2, 1e-5);
    model->reset();
    EXPECT_EQ(model->getPigeonPos(), HexCoords(1, 1));
    // No previous hex is a state of its own, unlike any coordinate, and means that the pigeon has
    // not moved yet.
    EXPECT_EQ(model->getPrevPigeonPos(), std::nullopt);
    EXPECT_EQ(model->getPigeonAngle(), 0.0f);
    EXPECT_FALSE(model->isSolved());
}

TEST_F(PigeonCatchModelTest, TheRecordRestoresPositionPreviousHexAndHeading)
{
    const auto saved = load(smallBoard());
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // The round without a move checks that a missing previous hex is restored as missing.
        for (bool moved : {false, true})
        {
            // The same model is saved in all four rounds, so the last round's move and heading
            // must be cleared first.
            saved->reset();
            if (moved)
            {
                saved->movePigeon({2, 1});
                saved->setPigeonAngle(4.25f);
            }
            const auto loaded = load(smallBoard());
            // Puts the loading model into a state that differs from both saved ones. Without it, a
            // load that did nothing would pass the round without a move.
            loaded->movePigeon({0, 1});
            StoredArchive stored(form);
            stored.save(*saved);
            stored.load(*loaded);
            EXPECT_EQ(errors(), Strings{});
            EXPECT_EQ(loaded->getPigeonPos(), saved->getPigeonPos());
            EXPECT_EQ(loaded->getPrevPigeonPos(), saved->getPrevPigeonPos());
            // Exact on purpose: the heading must survive both forms without rounding, and 4.25 has
            // an exact binary value.
            EXPECT_EQ(loaded->getPigeonAngle(), saved->getPigeonAngle());
        }
    }
}

// A record from another board whose pigeon would stand off this one or on a blocked hex.
TEST_F(PigeonCatchModelTest, ARecordThatDoesNotFitTheBoardIsReset)
{
    // Each record is valid on the board it was saved with. (0, 4) ends a row of five, but the
    // small board's row 0 stops at column 3. (1, 2) is free there and blocked here. In the last
    // case the pigeon's own hex, (1, 1), fits and only the previous one, (1, 2), does not, so both
    // have to be checked.
    const struct
    {
        const char* name;
        std::string savedWith;
        Hexes moves;
    } cases[] = {
        {"beyond the row", board(3, 5, 4, {"*++++", "+P++", "+++++"}), {{0, 4}}},
        {"on a blocked hex", board(3, 4, 3, {"*+++", "+++", "+P++"}), {{1, 2}}},
        {"come from a blocked hex", board(3, 4, 3, {"*+++", "P++", "++++"}), {{1, 2}, {1, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto saved = load(c.savedWith);
        for (const HexCoords& hex : c.moves)
            saved->movePigeon(hex);
        const auto loaded = load(smallBoard());
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        // The small board's own start, so nothing of the record is kept, not even a position that
        // would have fitted.
        EXPECT_EQ(loaded->getPigeonPos(), HexCoords(1, 1));
        EXPECT_EQ(loaded->getPrevPigeonPos(), std::nullopt);
    }
}

// A failed reload leaves the built-in board: a pigeon standing on it stays.
TEST_F(PigeonCatchModelTest, AFailedReloadKeepsAPigeonTheBuiltInBoardHolds)
{
    // (2, 4) is the last hex of the built-in row 2 and stays valid. Row 6 does not exist among
    // five rows, so that pigeon goes to the built-in start, (2, 2).
    const struct
    {
        const char* name;
        std::string text;
        HexCoords moveTo;
        HexCoords after;
    } cases[] = {
        {"on the built-in board", board(3, 5, 4, {"*++++", "+P++", "+++++"}), {2, 4}, {2, 4}},
        {"beyond it", board(7, 5, 4, {"*++++", "+P++", "+++++", "++++", "+++++", "++++", "+++++"}), {6, 0}, {2, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        // These targets are far from the start at (1, 1): movePigeon can place the pigeon without
        // going from neighbour to neighbour.
        model->movePigeon(c.moveTo);
        // Without a map element the reading throws at its first step, and the built-in board takes
        // over.
        folder_.write(path, "<config/>");
        model->getConfig().resourceChanged(path);
        EXPECT_EQ(model->getConfig().getNumRows(), 5u);
        EXPECT_EQ(model->getPigeonPos(), c.after);
    }
}

TEST_F(PigeonCatchModelTest, AHexTheBoardLacksIsLoggedAndBlocked)
{
    const auto model = load(smallBoard());
    // Row 1 of the small board has columns 0 to 2. The failed check does not end the call here, so
    // the lookup still runs, finds nothing and answers Blocked.
    EXPECT_EQ(model->getConfig().getHexType({1, 3}), HexType::Blocked);
    EXPECT_TRUE(log_.hasFailedCheck("coords.second < getNumRowHexes(coords.first)"));
    EXPECT_TRUE(log_.contains("Gamecore::Puzzles::PigeonCatch::Config::getHexType(): hex (1,3) not found"));
    // The result is of no interest; row 3 is the first one past the board and only has to fail the
    // check.
    model->getConfig().getNumRowHexes(3);
    EXPECT_TRUE(log_.hasFailedCheck("rowIndex < numRows_"));
}

// The laboratory's board: the cage reachable, two blocked hexes, every hex ranked.
TEST_F(PigeonCatchModelTest, TheSampleBoardReadsWithoutAnError)
{
    const std::string text = MinigameSample::sampleText(path);
    // Stops at once when the sample is not found, as an empty text would only bring up misleading
    // errors further down.
    ASSERT_FALSE(text.empty());
    const auto model = load(text);
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    EXPECT_EQ(config.getNumRows(), 5u);
    std::size_t blocked = 0;
    for (const auto& [hex, type] : config.getHexTypes())
        blocked += type == HexType::Blocked ? 1 : 0;
    EXPECT_EQ(blocked, 2u);
    // The cage has a rank too, 0, so equal sizes mean that each hex that is not blocked can be
    // reached from the cage.
    EXPECT_EQ(rankHexes(config).size(), config.getHexTypes().size() - blocked);
    EXPECT_FALSE(model->isSolved());
}
}
