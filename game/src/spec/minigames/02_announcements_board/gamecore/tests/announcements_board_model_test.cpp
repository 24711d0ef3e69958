// The notice board's settings, its rules and its record.
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Gamecore::Puzzles::AnnouncementsBoard::Config;
using Gamecore::Puzzles::AnnouncementsBoard::Model;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

// Image names in the test boards are relative, so the folder of this path shows up in the expected
// texture paths.
const std::string path = "/minigames/pz02_announcements_board/config.xml";

// Elements that the board's own resourceChangedImpl does not read, kept in one place because each
// board text needs the same set.
std::string common()
{
    return "<scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='1'/><extra_resource_dependencies/>";
}

// The attributes are glued straight onto the tag name, so a non-empty value must begin with a
// space. One thumbtack is always written, since a paper without any fails the load.
std::string paper(const std::string& inside, const std::string& attributes = "")
{
    return "<paper" + attributes + "><texture src='p.png'/><position x='10' y='20' z='-2'/><pivot x='4' y='5'/>" +
           inside +
           "<thumbtacks><thumbtack><texture src='t.png'/><position x='1' y='2' z='3'/>"
           "<pivot x='6' y='7'/></thumbtack></thumbtacks></paper>";
}

// What is passed in lands before the angle; it is either a final_position or nothing. Each magnet
// therefore starts at the same place, 100, 200, -1.
std::string magnet(const std::string& inside)
{
    return "<magnet><texture src='m.png'/><position x='100' y='200' z='-1'/><pivot x='9' y='9'/>" + inside +
           "<angle degrees='30'/></magnet>";
}

// Two papers (the first static and held at start), two magnets (the first
// with a place for the skip).
std::string board(const std::string& threshold = "20")
{
    // The note element between the papers checks that a stray sibling is skipped and does not end
    // the list or take an index.
    return "<config>" + common() + "<magnet_hint font='/fonts/hint' posX='1' posY='2' posZ='3'/>" +
           "<angle_threshold degrees='" + threshold + "'/><papers>" +
           paper("<final_angle value='0'/><is_fixed value='1'/>", " static_pos='1'") + "<note/>" +
           paper("<final_angle value='1.2'/><start_angle value='0.25'/>") + "</papers><magnets>" +
           magnet("<final_position x='12' y='22' z='-1'/>") + magnet("") + "</magnets></config>";
}

// Builds models from configuration text, so each test can state the board it needs and look at the
// messages that loading it produced.
class AnnouncementsBoardModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text)
    {
        // The model reads its configuration while it is constructed, so the file has to be written
        // first. The log is cleared in between, which leaves only this load's messages for errors
        // and the checks that follow.
        folder_.write(path, text);
        log_.clear();
        return std::make_unique<Model>(game_->model, path);
    }

    Strings errors() const { return log_.messagesAtLevel(LogLevel::Error); }
};

TEST_F(AnnouncementsBoardModelTest, ReadsItsSettingsAndStartsFromThem)
{
    const auto model = load(board());
    const Config& config = model->getConfig();
    EXPECT_EQ(errors(), Strings{});
    ASSERT_EQ(config.getPaperCount(), 2u);
    ASSERT_EQ(config.getMagnetCount(), 2u);
    EXPECT_EQ(config.magnetHintFont_, "/fonts/hint");
    EXPECT_EQ(config.magnetHintPosition_.z, 3.0f);
    // 20 degrees * 0.017453292, which shows that the threshold is converted on reading.
    EXPECT_FLOAT_EQ(config.angleThreshold_, 0.34906584f);
    EXPECT_TRUE(config.isStaticPosition(0));
    EXPECT_FALSE(config.isStaticPosition(1));
    // The relative "p.png" is joined to the folder of the configuration file.
    EXPECT_EQ(config.getPaperTexture(1), "/minigames/pz02_announcements_board/p.png");
    EXPECT_EQ(config.getPaperThumbtackTextureName(1, 0), "/minigames/pz02_announcements_board/t.png");
    EXPECT_EQ(config.getPaperThumbtackPivot(1, 0).y, 7.0f);
    EXPECT_EQ(config.getMagnetAngle(0), 30.0f);
    // Only the first magnet has a final_position; for the second the optional stays empty.
    EXPECT_TRUE(config.getMagnetFinalPosition(0));
    EXPECT_FALSE(config.getMagnetFinalPosition(1));

    // Without a start angle a paper hangs straight; without "is_fixed" it is loose.
    EXPECT_EQ(model->getPaperAngle(0), 0.0f);
    // Held because of is_fixed alone: resetImpl does not look at static_pos.
    EXPECT_TRUE(model->isPaperFixed(0));
    EXPECT_EQ(model->getPaperAngle(1), 0.25f);
    EXPECT_FALSE(model->isPaperFixed(1));
    EXPECT_EQ(model->getMagnetPosition(1).y, 200.0f);
    EXPECT_FALSE(model->isMagnetBusy(0));
}

TEST_F(AnnouncementsBoardModelTest, SolvedWhenEveryPaperIsInPlaceAndHeldAndAMagnetIsLeft)
{
    const auto model = load(board());
    // Each case varies the second paper, whose final angle is 1.2, and the second magnet. The
    // limit is 0.349, so the offsets 0.34 and 0.35 lie just inside and just outside it.
    const struct
    {
        const char* name;
        float angle;
        bool fixed;
        bool secondMagnetBusy;
        bool solved;
    } cases[] = {
        {"in place", 1.2f, true, false, true},
        {"turned the other way round", -1.2f, true, false, true},
        {"within the tolerance", 1.2f + 0.34f, true, false, true},
        {"beyond the tolerance", 1.2f - 0.35f, true, false, false},
        {"loose", 1.2f, false, false, false},
        {"no magnet left", 1.2f, true, true, false},
    };
    // One model serves all the cases, so each pass sets every value a case depends on and nothing
    // is carried over from the one before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model->setPaperAngle(1, c.angle);
        model->setPaperFixed(1, c.fixed);
        // With the first magnet always busy, the second alone decides whether one is left over.
        model->setMagnetBusy(0, true);
        model->setMagnetBusy(1, c.secondMagnetBusy);
        EXPECT_EQ(model->isSolved(), c.solved);
    }
}

// Whatever the play left: the second magnet carried onto a paper and busy.
TEST_F(AnnouncementsBoardModelTest, SkipSolvesWithTheMagnetsWithAPlaceHoldingAndTheOthersBackAtTheirStart)
{
    const auto model = load(board());
    // Moved away from its start at 100, 200, so that the skip has something to put back.
    model->setMagnetPosition(1, 10.0f, 20.0f);
    model->setMagnetBusy(1, true);
    model->skip();
    EXPECT_EQ(model->getPaperAngle(1), 1.2f);
    EXPECT_TRUE(model->isPaperFixed(1));
    // The first magnet has a final place, so the skip moves it there and marks it busy.
    EXPECT_EQ(model->getMagnetPosition(0).x, 12.0f);
    EXPECT_TRUE(model->isMagnetBusy(0));
    EXPECT_EQ(model->getMagnetPosition(1).x, 100.0f);
    EXPECT_EQ(model->getMagnetPosition(1).y, 200.0f);
    EXPECT_FALSE(model->isMagnetBusy(1));
    // Needs the second magnet to be released: had it stayed busy, no magnet would be left over and
    // the board would not count as solved.
    EXPECT_TRUE(model->isSolved());
}

TEST_F(AnnouncementsBoardModelTest, TheFirstTimeTextsComeBackAfterAResetAndStayAcrossASave)
{
    const auto saved = load(board());
    // The paper fall flag stays false between two that are true, so a mix-up with either neighbour
    // in the record would show.
    saved->firstMagnetPickUpShown_ = saved->firstEnterShown_ = true;
    // Each value differs from what a reset gives (0.25 for this angle), so finding it after
    // loading proves that it came from the record.
    saved->setPaperAngle(1, -0.5f);
    saved->setMagnetPosition(0, 7.0f, 8.0f);
    saved->setMagnetBusy(1, true);
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // A fresh model for each form, so values loaded from the binary record cannot make the XML
        // pass succeed.
        const auto loaded = load(board());
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_TRUE(loaded->firstMagnetPickUpShown_);
        EXPECT_FALSE(loaded->firstPaperFallShown_);
        EXPECT_TRUE(loaded->firstEnterShown_);
        EXPECT_EQ(loaded->getPaperAngle(1), -0.5f);
        // The depth is kept when a magnet moves.
        EXPECT_EQ(loaded->getMagnetPosition(0).x, 7.0f);
        // setMagnetPosition changed x and y only, so the z of -1 from the configuration went into
        // the record.
        EXPECT_EQ(loaded->getMagnetPosition(0).z, -1.0f);
        EXPECT_TRUE(loaded->isMagnetBusy(1));
        loaded->reset();
        EXPECT_FALSE(loaded->firstMagnetPickUpShown_ || loaded->firstPaperFallShown_ || loaded->firstEnterShown_);
    }
}

// A record of another board is reset on loading rather than judged against
// papers that are not there.
TEST_F(AnnouncementsBoardModelTest, ARecordOfOtherCountsIsReset)
{
    // One paper and one magnet, against the two of each in the board that loads the record, so
    // fitsConfig answers false.
    const auto saved = load("<config>" + common() + "<magnet_hint font='f' posX='1' posY='2' posZ='3'/>" +
                            "<angle_threshold degrees='20'/><papers>" + paper("<final_angle value='0'/>") +
                            "</papers><magnets>" + magnet("") + "</magnets></config>");
    // Set so that the check after loading can tell a reset from a record that was kept.
    saved->firstEnterShown_ = true;
    const auto loaded = load(board());
    StoredArchive stored(ArchiveForm::Binary);
    stored.save(*saved);
    stored.load(*loaded);
    EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
    EXPECT_FALSE(loaded->firstEnterShown_);
    // The second paper's start angle from the loading board's own configuration; the record held
    // no second paper.
    EXPECT_EQ(loaded->getPaperAngle(1), 0.25f);
    EXPECT_FALSE(loaded->isSolved());
}

// Each damaged file ends the load as the base says and leaves the board
// empty: without magnets nothing can solve it, not even the skip.
TEST_F(AnnouncementsBoardModelTest, ADamagedFileLeavesAnEmptyBoard)
{
    // Takes the text by value, so each case cuts its part out of its own copy of the board.
    const auto without = [](std::string text, const std::string& part) {
        // Only the first occurrence goes, so it is the first paper or magnet that is damaged. If
        // the part is not found, erase throws, and a case whose text no longer matches the board
        // cannot pass on an undamaged file.
        return text.erase(text.find(part), part.size());
    };
    // The damage sits at different depths of the file, so the load stops before, within and after
    // the papers, and the message tells a missing element from a missing attribute.
    const struct
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no magnet hint", without(board(), "<magnet_hint font='/fonts/hint' posX='1' posY='2' posZ='3'/>"),
         "TiXmlExt::ElementException caught"},
        {"no threshold value", without(board(), " degrees='20'"), "TiXmlExt::AttributeException caught"},
        {"papers without a paper",
         "<config>" + common() +
             "<magnet_hint font='f' posX='1' posY='2' posZ='3'/>"
             "<angle_threshold degrees='20'/><papers><note/></papers><magnets>" +
             magnet("") + "</magnets></config>",
         "TiXmlExt::ElementException caught"},
        {"a paper without thumbtacks",
         without(board(),
                 "<thumbtack><texture src='t.png'/><position x='1' y='2' z='3'/><pivot x='6' y='7'/></thumbtack>"),
         "TiXmlExt::ElementException caught"},
        {"a magnet without its angle", without(board(), "<angle degrees='30'/>"), "TiXmlExt::ElementException caught"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        // In the last case the papers were read before the magnet failed, so a count of zero means
        // they were cleared again and not merely never read.
        EXPECT_EQ(model->getConfig().getPaperCount(), 0u);
        EXPECT_EQ(model->getConfig().getMagnetCount(), 0u);
        // The default from clearImpl, even in the cases where the hint's own font had already been
        // read.
        EXPECT_EQ(model->getConfig().magnetHintFont_, "/engine/fonts/system");
        // The default of 45 degrees in radians, not the 0.349 that most of these files set.
        EXPECT_FLOAT_EQ(model->getConfig().angleThreshold_, 0.7853982f);
        model->skip();
        // With no papers arePapersInPlace is true, so it is hasFreeMagnet, finding no magnet, that
        // keeps the empty board unsolved.
        EXPECT_FALSE(model->isSolved());
    }
}

TEST_F(AnnouncementsBoardModelTest, AnIndexBeyondTheListsIsAFailedCheckThatChangesNothing)
{
    const auto model = load(board());
    model->setPaperAngle(5, 1.0f);
    // Index 2 equals the size of the list, the first value that has to be refused.
    model->setMagnetPosition(2, 1.0f, 1.0f);
    EXPECT_EQ(model->getPaperAngle(5), 0.0f);
    EXPECT_FALSE(model->isMagnetBusy(9));
    EXPECT_EQ(model->getConfig().getPaperThumbtacksQuantity(3), 0u);
    // Paper 0 exists and has a single thumbtack, so this reaches the thumbtack check and not the
    // paper one.
    EXPECT_EQ(model->getConfig().getPaperThumbtackTextureName(0, 4), "");
    // The model and the configuration word their index checks alike, so this line and the next
    // accept a failure from either.
    EXPECT_TRUE(log_.hasFailedCheck("paperIndex < papers_.size()"));
    EXPECT_TRUE(log_.hasFailedCheck("magnetIndex < magnets_.size()"));
    EXPECT_TRUE(log_.hasFailedCheck("thumbtackIndex < papers_[paperIndex].thumbtacks_.size()"));
}

TEST_F(AnnouncementsBoardModelTest, TheSampleBoardReadsWithoutAnError)
{
    std::ifstream file(ORB_SAMPLE_DATA_DIR "/minigames/pz02_announcements_board/config.xml");
    // The sample's text is copied to the test path and loaded from there. If the sample could not
    // be opened the text would be empty and the paper count below would fail.
    const auto model = load(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(errors(), Strings{});
    EXPECT_GE(model->getConfig().getPaperCount(), 2u);
    // Compares addresses: the lookup by name must give the very object that registration returns,
    // not an equal one.
    EXPECT_EQ(Gamecore::PuzzleDescBase::find("announcements_board"),
              &Gamecore::Puzzles::AnnouncementsBoard::registration());
}
}
