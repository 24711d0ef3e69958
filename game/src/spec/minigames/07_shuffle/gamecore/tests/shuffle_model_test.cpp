/*
 * Tests the puzzle model together with its configuration, from the XML text to the board, the
 * moves, the skip and the saved record. A test edits the parts of a ShuffleText, and makeShuffle()
 * writes the joined text to the test folder and builds a Model that reads it. The model then holds
 * the figure positions, the board and the list of disabled figures, which have to agree with each
 * other and with the configuration. The tests change these members directly to set up states, and
 * call removeFigure themselves where the board has to follow.
 */
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07.h"

#include "game/src/gamecore/tests/minigame_fixture.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ShuffleModelTests
{
using Gamecore::Puzzles::Shuffle::Cells;
using Gamecore::Puzzles::Shuffle::Config;
using Gamecore::Puzzles::Shuffle::FigurePos;
using Gamecore::Puzzles::Shuffle::Model;
using GamecoreTest::MinigameTest;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Positions = std::vector<FigurePos>;
using Numbers = std::vector<std::int32_t>;
using Strings = std::vector<std::string>;

namespace
{
const std::string configPath = "/minigames/pz07_shuffle/config.xml";

// A field of 4 by 3 with a wall at (3, 0); a domino, a square and a single cell.
struct ShuffleText
{
    std::string cells = "{...x}{....}{....}";
    // The samples cover both kinds of picture path, relative and absolute, and types with and
    // without a shadow. Some tests search for exact pieces of this text, so a change here may need
    // one there.
    std::string types =
        "<type name='domino'><cells data='{xx}'/><texture src='d1.png'/><texture src='/pics/d2.png'/>"
        "<shadow src='d_shadow.png'/><hint_offset x='5' y='6'/></type>"
        "<type name='square'><cells data='{xx}{xx}'/><texture src='s.png'/><hint_offset x='0' y='0'/></type>"
        "<type name='dot'><cells data='{x}'/><texture src='dot.png'/><hint_offset x='1' y='1'/></type>";
    std::string figures = "<figure type='domino' name='key'><placement x='0' y='0'/></figure>"
                          "<figure type='square'><placement x='2' y='1'/></figure>"
                          "<figure type='dot' name='pin'><placement x='0' y='2'/></figure>";
    std::string solutions = "<solution figure_name='key'><placement x='1' y='0'/></solution>";
    // The tag name is a field of its own so that a test can rename it and leave the file without
    // its solutions.
    std::string solutionsTag = "solutions";
    // Holds the optional part of the file; a test clears it to check the default.
    std::string tail = "<figure_shadow_offset x='3' y='4' z='-1'/>";

    std::string text() const
    {
        return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
               "<skip allow_after_seconds='10'/><after_solved_idle_time value='2'/><extra_resource_dependencies/>"
               "<field><position x='100' y='50' z='2'/><cell_size width='40' height='30'/><cells data='" +
               cells + "'/></field><figure_types>" + types +
               "</figure_types>"
               "<figures z='7' fade_delay='0.25' fade_duration='0.5'>" +
               figures +
               "</figures>"
               "<" +
               solutionsTag + ">" + solutions + "</" + solutionsTag + ">" + tail + "</config>";
    }
};

class ShuffleModelTest : public MinigameTest
{
protected:
    // Each call overwrites the same file, so a test can build several models in turn, each with
    // its own state.
    std::unique_ptr<Model> makeShuffle(const ShuffleText& text = {})
    {
        folder_.write(configPath, text.text());
        return std::make_unique<Model>(game_->model, std::nullopt);
    }

    Strings errors() const { return log_.messagesAtLevel(LogLevel::Error); }
};

TEST_F(ShuffleModelTest, ReadsTheFieldTheTypesTheFiguresAndTheSolutions)
{
    const auto shuffle = makeShuffle();
    const Config& config = shuffle->getConfig();
    EXPECT_EQ(config.cellWidth_, 40u);
    EXPECT_EQ(config.cellHeight_, 30u);
    EXPECT_EQ(config.fieldPosition_.y, 50.0f);
    EXPECT_EQ(config.fieldCells_.getWidth(), 4u);
    EXPECT_EQ(config.fieldCells_.getContent(3, 0), Cells::wall);
    EXPECT_EQ(config.shadowOffset_.z, -1.0f);
    EXPECT_EQ(config.figuresZ_, 7.0f);
    EXPECT_EQ(config.fadeDelay_, 0.25f);
    EXPECT_EQ(config.fadeDuration_, 0.5f);

    const Config::FigureType& domino = config.figureTypes_.at("domino");
    // A relative path is completed with the folder of the configuration file, while one that
    // starts with a slash stays as it is.
    EXPECT_EQ(domino.textures, (Strings{"/minigames/pz07_shuffle/d1.png", "/pics/d2.png"}));
    EXPECT_EQ(domino.shadow, "/minigames/pz07_shuffle/d_shadow.png");
    EXPECT_EQ(domino.hintOffset.y, 6.0f);
    EXPECT_EQ(config.figureTypes_.at("square").shadow, "");

    ASSERT_EQ(config.figures_.size(), 3u);
    EXPECT_EQ(config.figures_[0].name, "key");
    EXPECT_EQ(config.figures_[1].name, "");
    // A figure points into the type map instead of holding a copy, so its type must stay in the
    // map as long as the figure is used.
    EXPECT_EQ(config.figures_[1].type, &config.figureTypes_.at("square"));
    ASSERT_EQ(config.solutions_.size(), 1u);
    EXPECT_EQ(config.solutions_[0].figure, 0);
    EXPECT_EQ(config.findSolution(0), 0u);
    EXPECT_EQ(config.findSolution(2), std::nullopt);
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(ShuffleModelTest, UnknownTypesAndNamesAreLeftOutAndTheFirstOfANameCounts)
{
    ShuffleText text;
    text.types += "<type name='dot'><cells data='{x}'/><texture src='dot2.png'/><hint_offset x='9' y='9'/></type>";
    // The figure of unknown type comes first and bears the name "key". It must neither take index
    // 0 nor catch the solution meant for the domino. The second "pin" at the end becomes figure 3,
    // so a solution for "pin" has two candidates.
    text.figures = "<figure type='wheel' name='key'><placement x='3' y='2'/></figure>" + text.figures +
                   "<figure type='dot' name='pin'><placement x='1' y='2'/></figure>";
    text.solutions += "<solution figure_name='nobody'><placement x='0' y='0'/></solution>"
                      "<solution figure_name='pin'><placement x='3' y='2'/></solution>"
                      "<solution figure_name='key'><placement x='0' y='1'/></solution>";
    text.tail.clear();
    const auto shuffle = makeShuffle(text);
    const Config& config = shuffle->getConfig();
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_TRUE(log_.contains("Gamecore::Puzzles::Shuffle::Config::loadFigure: Can't find figure type wheel for "
                              "figure with pos {3, 2} in /minigames/pz07_shuffle/config.xml"));
    // Three sample figures and the second "pin" remain; the wheel takes no index.
    ASSERT_EQ(config.figures_.size(), 4u);
    EXPECT_EQ(config.figures_[0].name, "key");
    // A later type of a name replaces the earlier one whole.
    EXPECT_EQ(config.figureTypes_.at("dot").textures, Strings{"/minigames/pz07_shuffle/dot2.png"});
    // The unmatched name goes without a word; the second solution of "key" could never hold.
    ASSERT_EQ(config.solutions_.size(), 2u);
    // The name "pin" fits figures 2 and 3, and the first one is taken.
    EXPECT_EQ(config.solutions_[1].figure, 2);
    EXPECT_TRUE(log_.contains("a second solution for figure \"key\" is dropped"));
    // Without its tag the shadow offset stays at zero.
    EXPECT_EQ(config.shadowOffset_.x, 0.0f);
}

TEST_F(ShuffleModelTest, AFileThatIsNoGameIsRefused)
{
    struct Case
    {
        const char* name;
        void (*damage)(ShuffleText&);
        const char* logged;
    };
    // The number given to each replace is the length of the text searched for, such as 8 for
    // "{xx}{xx}", so both must change together. If the text is no longer found, replace throws
    // std::out_of_range instead of damaging the file.
    const Case cases[] = {
        {"ragged field", [](ShuffleText& t) { t.cells = "{...x}{...}"; }, "row 1 has 3 cells"},
        {"empty field row", [](ShuffleText& t) { t.cells = "{....}{}"; }, "row 1 has 0 cells"},
        {"stray brace in a mask", [](ShuffleText& t) { t.types.replace(t.types.find("{xx}{xx}"), 8, "{xx}}"); },
         "closes no row"},
        {"no texture", [](ShuffleText& t) { t.types.replace(t.types.find("<texture src='s.png'/>"), 22, ""); },
         "absent tag \"texture\""},
        {"no hint offset", [](ShuffleText& t) { t.types.replace(t.types.find("<hint_offset x='1' y='1'/>"), 26, ""); },
         "absent tag \"hint_offset\""},
        {"no solutions", [](ShuffleText& t) { t.solutionsTag = "answers"; }, "absent tag \"solutions\""},
        {"no placement", [](ShuffleText& t) { t.figures.replace(t.figures.find("<placement x='2' y='1'/>"), 24, ""); },
         "absent tag \"placement\""},
    };
    for (const Case& failure : cases)
    {
        SCOPED_TRACE(failure.name);
        ShuffleText text;
        failure.damage(text);
        log_.clear();
        const auto shuffle = makeShuffle(text);
        EXPECT_TRUE(log_.contains(failure.logged));
        EXPECT_TRUE(log_.contains("could not parse file"));
        // A fault late in the file must also undo what was read before it: with the solutions
        // missing, the field, the types and the figures have to be empty again.
        EXPECT_EQ(shuffle->getConfig().fieldCells_.getWidth(), 0u);
        EXPECT_TRUE(shuffle->getConfig().figures_.empty());
        EXPECT_TRUE(shuffle->getConfig().figureTypes_.empty());
        EXPECT_TRUE(shuffle->figurePositions_.empty());
        // An empty configuration has no solutions, so nothing is left to solve.
        EXPECT_TRUE(shuffle->isSolved());
    }
}

TEST_F(ShuffleModelTest, TheResetPutsEveryFigureOnItsPlacement)
{
    const auto shuffle = makeShuffle();
    EXPECT_EQ(shuffle->figurePositions_, (Positions{{0, 0}, {2, 1}, {0, 2}}));
    const Cells& board = shuffle->board_;
    // Domino 0 at (0, 0)-(1, 0), square 1 at (2, 1)-(3, 2), dot 2 at (0, 2), the wall at (3, 0).
    const std::vector<Cells::Cell> expected = {0, 0, {}, 255, {}, {}, 1, 1, 2, {}, 1, 1};
    // Entry i stands for column i % 4 of row i / 4: entry 3 is the wall at (3, 0), entry 8 the dot
    // at (0, 2). An empty cell is not the same as 0, which is the number of the first figure.
    for (std::uint32_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(board.getContent(i % 4, i / 4), expected[i]) << i;
    EXPECT_TRUE(shuffle->disabledFigures_.empty());
    EXPECT_FALSE(shuffle->isSolved());
    EXPECT_EQ(errors(), Strings{});
}

// Overlaps and figures partly outside the field are logged and written as far as the board goes.
TEST_F(ShuffleModelTest, AnOverlappingResetIsLoggedAndStaysOnTheBoard)
{
    ShuffleText text;
    // The square covers (2, 0) to (3, 1) and so hits the wall at (3, 0). The domino at (3, 2)
    // would need column 4. The dot lands on the square's cell (2, 1).
    text.figures = "<figure type='square'><placement x='2' y='0'/></figure>"
                   "<figure type='domino'><placement x='3' y='2'/></figure>"
                   "<figure type='dot'><placement x='2' y='1'/></figure>";
    const auto shuffle = makeShuffle(text);
    const std::string line = "Gamecore::Puzzles::Shuffle::Model::resetImpl: wrong apply of cell ";
    // One error for each misplaced figure, naming its placement and not the cell that collides.
    EXPECT_EQ(errors().size(), 3u);
    for (const char* cell : {"{2, 0}", "{3, 2}", "{2, 1}"})
        EXPECT_TRUE(log_.contains(line + cell + ". Data is overlapped!")) << cell;
    EXPECT_EQ(shuffle->board_.getContent(3, 0), 0) << "over the wall";
    EXPECT_EQ(shuffle->board_.getContent(2, 1), 2) << "over the square";
    EXPECT_EQ(shuffle->board_.getContent(3, 2), 1);
    EXPECT_TRUE(shuffle->board_.isWellFormed());
}

TEST_F(ShuffleModelTest, MovingAFigureRewritesItsCells)
{
    const auto shuffle = makeShuffle();
    // The domino goes from (0, 0)-(1, 0) to (1, 0)-(2, 0). The shared cell (1, 0) is why the old
    // cells have to be cleared before the new ones are written.
    shuffle->moveFigure(0, {1, 0});
    EXPECT_FALSE(shuffle->board_.getContent(0, 0));
    EXPECT_EQ(shuffle->board_.getContent(2, 0), 0);
    EXPECT_TRUE(shuffle->isSolved());
    // The figure's own cells do not block it, so its present place still counts as free.
    EXPECT_TRUE(canPlace(shuffle->board_, shuffle->getMask(0), {1, 0}, 0));
    // At (2, 0) the domino would also need (3, 0), where the wall is.
    EXPECT_FALSE(canPlace(shuffle->board_, shuffle->getMask(0), {2, 0}, 0));
}

TEST_F(ShuffleModelTest, AGameWithoutSolutionsIsSolvedAtOnce)
{
    ShuffleText text;
    text.solutions.clear();
    EXPECT_TRUE(makeShuffle(text)->isSolved());
}

TEST_F(ShuffleModelTest, SkipPlacesTheSolutionFiguresAndTakesEveryOtherOffOnce)
{
    const auto shuffle = makeShuffle();
    // The dot is taken off by hand first, on the list and on the board, so that skip() meets a
    // figure that is already disabled.
    shuffle->disabledFigures_.push_back(2);
    removeFigure(shuffle->board_, shuffle->getMask(2), shuffle->figurePositions_[2]);
    shuffle->skip();
    EXPECT_TRUE(shuffle->isSolved());
    EXPECT_EQ(shuffle->figurePositions_[0], FigurePos(1, 0));
    // Figure 0 has a solution and stays. Figure 1 has none and is added behind figure 2, which
    // must not appear twice.
    EXPECT_EQ(shuffle->disabledFigures_, (Numbers{2, 1}));
    EXPECT_TRUE(shuffle->isFigureDisabled(1));
    EXPECT_FALSE(shuffle->isFigureDisabled(0));
    // The argument is a place in the list, not a figure number: place 1 holds figure 1, and place
    // 2 is past the end, which gives -1 and a failed check.
    EXPECT_EQ(shuffle->getDisabledFigureIndex(1), 1);
    EXPECT_EQ(shuffle->getDisabledFigureIndex(2), -1);
    EXPECT_TRUE(log_.hasFailedCheck("index < disabledFigures_.size()"));
}

// The key reaches its cell two steps right once the bar has moved up.
TEST_F(ShuffleModelTest, TheSampleLockLoadsCleanlyAndOpensOnceTheBarHasMoved)
{
    std::ifstream file(std::string(ORB_SAMPLE_DATA_DIR) + configPath);
    // The sample is copied to the path the model reads by default, so it loads just like the texts
    // of the other tests.
    folder_.write(configPath, std::string(std::istreambuf_iterator<char>(file), {}));
    Model lock(game_->model, std::nullopt);
    EXPECT_EQ(log_.errors(), Strings{});
    // If the sample could not be read there would be no figures, and this stops the test before it
    // uses figures 0 and 1.
    ASSERT_EQ(lock.figurePositions_.size(), 4u);
    EXPECT_FALSE(canPlace(lock.board_, lock.getMask(0), {2, 2}, 0)) << "the bar stands in the way";
    ASSERT_TRUE(canPlace(lock.board_, lock.getMask(1), {3, 0}, 1));
    lock.moveFigure(1, {3, 0});
    // The key moves one cell at a time, and canPlace is asked before each step, because the end
    // cell being free does not prove that the way there is.
    for (const FigurePos& step : {FigurePos(1, 2), FigurePos(2, 2)})
    {
        ASSERT_TRUE(canPlace(lock.board_, lock.getMask(0), step, 0));
        lock.moveFigure(0, step);
    }
    EXPECT_TRUE(lock.isSolved());
}

TEST_F(ShuffleModelTest, TheRecordRoundTripsInBothArchiveForms)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeShuffle();
        // The saved state has to differ from a fresh one, or a load that did nothing would pass as
        // well.
        saved->moveFigure(2, {1, 1});
        saved->disabledFigures_.push_back(1);
        const auto loaded = makeShuffle();
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(loaded->figurePositions_, saved->figurePositions_);
        EXPECT_EQ(loaded->disabledFigures_, (Numbers{1}));
        for (std::uint32_t i = 0; i < 12; ++i)
            EXPECT_EQ(loaded->board_.getContent(i % 4, i / 4), saved->board_.getContent(i % 4, i / 4)) << i;
        EXPECT_TRUE(loaded->fitsConfig());
    }
}

TEST_F(ShuffleModelTest, TheRecordNestsPositionsBoardAndDisabledFigures)
{
    const auto shuffle = makeShuffle();
    TiXmlElement archive("archive");
    SerializeArchiveXmlSaving saving(&archive);
    shuffle->serialize(saving);
    Strings types;
    for (const TiXmlElement* value = archive.FirstChildElement(); value; value = value->NextSiblingElement())
        types.push_back(value->Value());
    // The list fixes the order and kind of the stored values: four plain ones, then the three
    // nested objects. Adding, removing or reordering a value in serialize() changes the record and
    // must show up here.
    EXPECT_EQ(types, (Strings{"bool", "uint", "float", "float", "serializable", "serializable", "serializable"}));
}

TEST_F(ShuffleModelTest, ARecordThatDoesNotFitTheFieldIsReset)
{
    struct Case
    {
        const char* name;
        void (*damage)(Model&);
    };
    // The configuration has three figures on a field of 4 by 3. So two positions are too few, a
    // board of 4 by 2 is the wrong size, and 3 and -1 are the nearest numbers outside the valid
    // range 0 to 2.
    const Case cases[] = {
        {"a figure short", [](Model& m) { m.figurePositions_.pop_back(); }},
        {"another board", [](Model& m) { m.board_.load("{....}{....}"); }},
        {"an unknown disabled figure", [](Model& m) { m.disabledFigures_.push_back(3); }},
        {"a negative disabled figure", [](Model& m) { m.disabledFigures_.push_back(-1); }},
    };
    for (const Case& record : cases)
    {
        SCOPED_TRACE(record.name);
        const auto saved = makeShuffle();
        // With the dot moved, the positions checked at the end can only come from a reset and not
        // from the record.
        saved->moveFigure(2, {1, 1});
        EXPECT_TRUE(saved->fitsConfig());
        record.damage(*saved);
        EXPECT_FALSE(saved->fitsConfig());
        const auto loaded = makeShuffle();
        log_.clear();
        StoredArchive stored(ArchiveForm::Binary);
        // Saving accepts the damaged state; the mismatch is found when the record is loaded.
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        EXPECT_EQ(loaded->figurePositions_, (Positions{{0, 0}, {2, 1}, {0, 2}}));
        EXPECT_TRUE(loaded->disabledFigures_.empty());
    }
}

TEST_F(ShuffleModelTest, ABoardRecordOfTheWrongCellCountIsNoticed)
{
    const auto shuffle = makeShuffle();
    TiXmlElement archive("archive");
    {
        SerializeArchiveXmlSaving saving(&archive);
        saving % shuffle->board_;
    }
    // Twelve cells stored, one dropped: the size still says 4 by 3.
    TiXmlElement* cells = archive.FirstChildElement()->FirstChildElement("serializable");
    ASSERT_NE(cells, nullptr);
    const TiXmlElement* count = cells->FirstChildElement();
    cells->RemoveChild(cells->LastChild());
    // The stored count is lowered along with the removed cell, so the list agrees with itself and
    // differs only from the 4 * 3 = 12 cells that the size calls for.
    const_cast<TiXmlElement*>(count)->SetAttribute("value", 11);
    SerializeArchiveXmlLoading loading(&archive);
    loading % shuffle->board_;
    EXPECT_FALSE(shuffle->board_.isWellFormed());
    EXPECT_FALSE(shuffle->fitsConfig());
    // Cell (3, 2) has index 2 * 4 + 3 = 11, the first one past the eleven that were loaded.
    EXPECT_FALSE(shuffle->board_.getContent(3, 2)) << "read past the stored cells";
}
}
}
