/*
 * Loads the door's model from XML text written into a test folder and checks the configuration,
 * the row counts, skipping, resetting, reloading and saving. DoorText holds a valid file in four
 * parts; a test changes a part, and makeDoor writes the joined text and builds a model from it.
 * The fixture's log is part of the results: good files must leave it without errors, and bad ones
 * must leave the expected message. Expected counts such as 3, 2, 4 follow from the rows in
 * DoorText, so a change there touches many tests.
 */
#include "game/src/spec/minigames/06_assembly_room_door/gamecore/gamecore_pz06.h"

#include "game/src/gamecore/tests/minigame_fixture.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DoorModelTests
{
using Gamecore::Puzzles::AssemblyRoomDoor::Config;
using Gamecore::Puzzles::AssemblyRoomDoor::Model;
using GamecoreTest::MinigameTest;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Counts = std::vector<std::int32_t>;

namespace
{
// Must match the path the configuration works out from its folderName, because makeDoor passes no
// path for this one.
const std::string defaultPath = "/minigames/pz06_assembly_room_door/config.xml";

// The door's file, in parts a test may replace.
struct DoorText
{
    // Rows of three and two items, which give the first two counts.
    std::string leftDoor = "<row y='10' z='1'><item tex='a.png' hl='a_hl.png' id='1'/>"
                           "<item tex='b.png' hl='b_hl.png' id='2'/><item tex='c.png' hl='c_hl.png' id='3'/></row>"
                           "<row y='20' z='1'><item tex='d.png' hl='d_hl.png' id='1'/>"
                           "<item tex='e.png' hl='e_hl.png' id='2'/></row>";
    // One row of four items, the third count.
    std::string rightDoor = "<row y='10' z='1'><item tex='f.png' hl='f_hl.png' id='3'/>"
                            "<item tex='g.png' hl='g_hl.png' id='4'/><item tex='h.png' hl='h_hl.png' id='4'/>"
                            "<item tex='i.png' hl='i_hl.png' id='5'/></row>";
    std::string tunes = "<shiftX x='40' y='0' z='0'/><shiftY x='5' y='1' z='2'/><shiftOddRow x='20' y='0' z='0'/>"
                        "<leftCenter x='300' y='0' z='0'/><rightCenter x='500' y='0' z='0'/>"
                        "<controllerTune delay='2' xShift='40'/>";
    // One texture is relative and one starts with a slash, to cover both ways of resolving a name.
    // The right side has a pipe without segments, so a valid pipe index can meet a bad segment
    // index.
    std::string pipes = "<pipes segments_move_distance='120' segments_move_pause_time='0.5'>"
                        "<left_pipes><pipe><segment texture='pipes/l0.png' x='1' y='2' z='3' move_time='1'/>"
                        "<segment texture='/shared/l1.png' x='4' y='5' z='6' move_time='2'/></pipe></left_pipes>"
                        "<right_pipes><pipe/></right_pipes></pipes>";

    // Joins the parts on each call, so changes made to them after construction take effect. The
    // scripts, skip and idle-time tags stay fixed, as no test here damages them.
    std::string text() const
    {
        return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
               "<skip allow_after_seconds='10'/><after_solved_idle_time value='2'/><extra_resource_dependencies/>"
               "<doors><left_door>" +
               leftDoor + "</left_door><right_door>" + rightDoor +
               "</right_door></doors>"
               "<tunes>" +
               tunes + "</tunes>" + pipes + "</config>";
    }
};

// Removes the text from the first start up to the end of the first end after it.
void cut(std::string& text, const std::string& start, const std::string& end)
{
    // The assertions make a test fail when DoorText no longer holds the text to remove; otherwise
    // a damage case would load an undamaged file.
    const std::size_t from = text.find(start);
    ASSERT_NE(from, std::string::npos) << start;
    const std::size_t to = text.find(end, from + start.size());
    ASSERT_NE(to, std::string::npos) << end;
    // With an empty end, to is just past start, so exactly the start text goes: cutting "y='1'"
    // removes 5 characters.
    text.erase(from, to + end.size() - from);
}

class DoorModelTest : public MinigameTest
{
protected:
    // The file has to be written first, as the model reads it in its constructor. For the default
    // path the model gets no path, so these tests also cover how the configuration finds its own
    // file.
    std::unique_ptr<Model> makeDoor(const DoorText& text = {}, const std::string& path = defaultPath)
    {
        folder_.write(path, text.text());
        auto model = std::make_unique<Model>(game_->model, path == defaultPath ? std::nullopt : std::optional(path));
        return model;
    }
};

TEST_F(DoorModelTest, ReadsBothDoorsTheTunesAndThePipes)
{
    const auto door = makeDoor();
    const Config& config = door->getConfig();
    ASSERT_EQ(config.leftDoorRows_.size(), 2u);
    ASSERT_EQ(config.rightDoorRows_.size(), 1u);
    EXPECT_EQ(config.leftDoorRows_[1].y, 20.0f);
    EXPECT_EQ(config.leftDoorRows_[0].items[2].tex, "c.png");
    EXPECT_EQ(config.leftDoorRows_[0].items[2].hl, "c_hl.png");
    EXPECT_EQ(config.rightDoorRows_[0].items[3].id, 5);
    EXPECT_EQ(config.resourcesFolder_, "/minigames/pz06_assembly_room_door/resources/");
    // The layout ignores z, but the file's value is still read and kept.
    EXPECT_EQ(config.shiftY_.z, 2.0f);
    EXPECT_EQ(config.rightCenter_.x, 500.0f);
    EXPECT_EQ(config.controllerDelay_, 2.0f);
    EXPECT_EQ(config.controllerXShift_, 40.0f);
    EXPECT_EQ(config.segmentsMoveDistance_, 120.0f);
    EXPECT_EQ(config.segmentsMovePauseTime_, 0.5f);

    ASSERT_EQ(config.getLeftPipesCount(), 1u);
    ASSERT_EQ(config.getRightPipesCount(), 1u);
    EXPECT_EQ(config.getLeftPipeSegmentsCount(0), 2u);
    EXPECT_EQ(config.getRightPipeSegmentsCount(0), 0u);
    // The relative name gained the configuration's folder, without the "resources/" that item
    // pictures get.
    EXPECT_EQ(config.getLeftPipeSegmentTextureName(0, 0), "/minigames/pz06_assembly_room_door/pipes/l0.png");
    EXPECT_EQ(config.getLeftPipeSegmentTextureName(0, 1), "/shared/l1.png");
    EXPECT_EQ(config.getLeftPipeSegmentPosition(0, 1).y, 5.0f);
    EXPECT_EQ(config.getLeftPipeSegmentMoveTime(0, 1), 2.0f);
    EXPECT_EQ(log_.errors(), std::vector<std::string>{});
}

TEST_F(DoorModelTest, PipeIndicesOutOfRangeAreFailedChecksAndReadEmpty)
{
    const auto door = makeDoor();
    const Config& config = door->getConfig();
    // The only right pipe has index 0, so 1 is the first bad index.
    EXPECT_EQ(config.getRightPipeSegmentTextureName(1, 0), "");
    EXPECT_TRUE(log_.hasFailedCheck("pipeIndex < rightPipes_.size()"));
    // This pipe exists but has no segments, so the pipe check passes and the segment check fails.
    EXPECT_EQ(config.getRightPipeSegmentMoveTime(0, 0), 0.0f);
    EXPECT_TRUE(log_.hasFailedCheck("segmentIndex < rightPipes_[pipeIndex].segments_.size()"));
    EXPECT_EQ(config.getLeftPipeSegmentsCount(3), 0u);
    EXPECT_TRUE(log_.hasFailedCheck("pipeIndex < leftPipes_.size()"));
    // The left pipe has two segments, so index 2 is one past the end.
    EXPECT_EQ(config.getLeftPipeSegmentPosition(0, 2).x, 0.0f);
    EXPECT_TRUE(log_.hasFailedCheck("segmentIndex < leftPipes_[pipeIndex].segments_.size()"));
}

TEST_F(DoorModelTest, ResourcesLieBesideTheFileWhateverItIsCalled)
{
    for (const std::string& path :
         {std::string("/cellar/door.xml"), std::string("/a/config.xml"), std::string("/d.xml")})
    {
        const auto door = makeDoor({}, path);
        // Keeps the path up to and including its last slash: "/cellar/door.xml" gives
        // "/cellar/resources/", and "/d.xml" in the root gives "/resources/".
        EXPECT_EQ(door->getConfig().resourcesFolder_, path.substr(0, path.rfind('/') + 1) + "resources/") << path;
    }
}

TEST_F(DoorModelTest, CountsFollowTheRowsLeftThenRightAndSkipEmptiesThem)
{
    const auto door = makeDoor();
    // Left rows with 3 and 2 items, then the right row with 4.
    EXPECT_EQ(door->rowItemCounts_, (Counts{3, 2, 4}));
    EXPECT_FALSE(door->isSolved());
    door->skip();
    EXPECT_EQ(door->rowItemCounts_, (Counts{0, 0, 0}));
    EXPECT_TRUE(door->isSolved());
    // Solved and finished are separate states: emptying the rows does not finish the game by
    // itself.
    EXPECT_FALSE(door->isFinished());
}

TEST_F(DoorModelTest, DoorsWithoutItemsAreSolvedAtOnce)
{
    struct Case
    {
        std::string left, right;
        Counts counts;
    };
    // No rows give no counts, while rows without items give a zero each. Neither leaves a count
    // above 0, so both doors are solved.
    for (const Case& doors : {Case{"", "", {}}, Case{"<row y='0' z='0'/>", "<row y='0' z='0'/>", {0, 0}}})
    {
        DoorText text;
        text.leftDoor = doors.left;
        text.rightDoor = doors.right;
        const auto door = makeDoor(text);
        EXPECT_EQ(door->rowItemCounts_, doors.counts);
        EXPECT_TRUE(door->isSolved());
    }
}

TEST_F(DoorModelTest, TheResetButtonsRefillKeepsTheBaseFields)
{
    const auto door = makeDoor();
    door->rowItemCounts_ = {1, 0, 2};
    door->setSkipProgress(0.5f);
    door->setAfterSolvedIdleTime(0.25f);
    // Calls resetImpl directly, not reset(), because it is the part that must leave skip progress
    // and idle time alone.
    door->resetImpl();
    EXPECT_EQ(door->rowItemCounts_, (Counts{3, 2, 4}));
    EXPECT_EQ(door->getSkipProgress(), 0.5f);
    EXPECT_EQ(door->getAfterSolvedIdleTime(), 0.25f);
}

TEST_F(DoorModelTest, AReloadRefillsEveryRow)
{
    const auto door = makeDoor();
    // Differs from a full door in every row, so the refill shows in each count.
    door->rowItemCounts_ = {0, 1, 0};
    DoorText changed;
    changed.rightDoor += "<row y='30' z='1'><item tex='j.png' hl='j_hl.png' id='9'/></row>";
    folder_.write(defaultPath, changed.text());
    // Reports the changed file by hand. The counts must be refilled along with the configuration,
    // or they would not cover the added right row, which brings the final 1.
    door->getConfig().resourceChanged(defaultPath);
    EXPECT_EQ(door->rowItemCounts_, (Counts{3, 2, 4, 1}));
}

// Every piece is required; a missing one fails the load and leaves the door empty.
TEST_F(DoorModelTest, AFileLackingAPieceIsRefused)
{
    struct Case
    {
        const char* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*damage)(DoorText&);
        const char* logged;
    };
    // Each case damages one part and names the message that proves the load failed for that
    // reason. In "tune component" the first y='1' in the tunes belongs to shiftY, as shiftX has
    // y='0'. The two delay cases replace 9 characters, the length of delay='2', so a longer value
    // there needs a new length.
    const Case cases[] = {
        {"tune vector", [](DoorText& t) { cut(t.tunes, "<shiftOddRow", "/>"); }, "absent tag \"shiftOddRow\""},
        {"controller tune", [](DoorText& t) { cut(t.tunes, "<controllerTune", "/>"); },
         "absent tag \"controllerTune\""},
        {"tune component", [](DoorText& t) { cut(t.tunes, "y='1'", ""); }, "absent attribute \"y\""},
        {"every tune", [](DoorText& t) { t.tunes.clear(); }, "absent tag \"shiftX\""},
        {"item id", [](DoorText& t) { cut(t.rightDoor, "id='5'", ""); }, "absent attribute \"id\""},
        {"row height", [](DoorText& t) { cut(t.leftDoor, "y='20'", ""); }, "absent attribute \"y\""},
        {"pipe side", [](DoorText& t) { cut(t.pipes, "<right_pipes>", "</right_pipes>"); },
         "absent tag \"right_pipes\""},
        {"segment time", [](DoorText& t) { cut(t.pipes, "move_time='2'", ""); }, "absent attribute \"move_time\""},
        {"still rows", [](DoorText& t) { t.tunes.replace(t.tunes.find("delay='2'"), 9, "delay='0'"); },
         "it must be above 0"},
        {"unreadable delay", [](DoorText& t) { t.tunes.replace(t.tunes.find("delay='2'"), 9, "delay='soon'"); },
         "AttributeException"},
    };
    for (const Case& failure : cases)
    {
        SCOPED_TRACE(failure.name);
        DoorText text;
        failure.damage(text);
        // Drops the messages of the previous case, which could otherwise satisfy the checks below.
        log_.clear();
        const auto door = makeDoor(text);
        EXPECT_TRUE(log_.contains(failure.logged));
        EXPECT_TRUE(log_.contains("could not parse file"));
        // The doors come before the tunes and pipes in the reading order, so in most cases some
        // rows had been read when the load failed. They must be gone as well, and with no rows
        // left the door counts as solved.
        EXPECT_TRUE(door->getConfig().leftDoorRows_.empty());
        EXPECT_TRUE(door->getConfig().rightDoorRows_.empty());
        EXPECT_EQ(door->getConfig().getLeftPipesCount(), 0u);
        EXPECT_EQ(door->getConfig().resourcesFolder_, "");
        EXPECT_TRUE(door->rowItemCounts_.empty());
        EXPECT_TRUE(door->isSolved());
    }
}

TEST_F(DoorModelTest, TheSampleDoorLoadsCleanly)
{
    // The cellar names it by a file name of its own; its pictures still lie in the folder's "resources".
    const std::string samplePath = "/minigames/pz06_assembly_room_door/assembly_door.xml";
    // Copies the sample from the data directory into the test folder, where the model looks for
    // it. If the file cannot be opened the text is empty, and the counts expected below do not
    // come out.
    std::ifstream file(std::string(ORB_SAMPLE_DATA_DIR) + samplePath);
    folder_.write(samplePath, std::string(std::istreambuf_iterator<char>(file), {}));
    Model door(game_->model, samplePath);
    EXPECT_EQ(log_.errors(), std::vector<std::string>{});
    EXPECT_EQ(door.getConfig().resourcesFolder_, "/minigames/pz06_assembly_room_door/resources/");
    // Four rows over both halves, with two items in each.
    EXPECT_EQ(door.rowItemCounts_, (Counts{2, 2, 2, 2}));
    EXPECT_EQ(door.getConfig().getLeftPipeSegmentsCount(0), 2u);
}

TEST_F(DoorModelTest, TheRecordRoundTripsInBothArchiveForms)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeDoor();
        // These differ from the 3, 2, 4 of a new door, so the load must have replaced them. The
        // list is also one longer than the door's three rows and must come back at its full
        // length.
        saved->rowItemCounts_ = {1, 0, 3, 7};
        saved->setSkipProgress(0.75f);
        // A second model, so that nothing can pass by still being in memory from the first.
        const auto loaded = makeDoor();
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(loaded->rowItemCounts_, (Counts{1, 0, 3, 7}));
        EXPECT_EQ(loaded->getSkipProgress(), 0.75f);
    }
}
}
}
