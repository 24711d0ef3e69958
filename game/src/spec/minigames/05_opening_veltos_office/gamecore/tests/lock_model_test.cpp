/*
 * Tests the lock's model and configuration on small XML files generated for each case. LockFile
 * holds the values the tests vary and prints them as a complete file; makeLock writes that file to
 * the fixture's folder and builds a model, which loads it from its default path. Tests that need a
 * second configuration load its text into the same model. The default lock has three slots and the
 * sequence 2, 3, 1 in the file, so the expectations speak of slots 1, 2, 0.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Gamecore::Puzzles::OpeningVeltosOffice::Config;
using Gamecore::Puzzles::OpeningVeltosOffice::Model;
using Ints = std::vector<std::int32_t>;
using Push = Model::Push;

namespace
{
// Matches the default path made from Config::folderName, so a model created without a path finds
// the file. Relative texture paths are resolved against it too.
const std::string configPath = "/minigames/pz05_opening_veltos_office/config.xml";

// A lock file with the common part and everything the tests vary.
struct LockFile
{
    // Kept apart from the sequence, so a test can make the two disagree.
    int slots = 3;
    Ints sequence = {2, 3, 1};
    int defaultSlot = 0;
    // Left and right span 300 pixels, which gives each of the three slots 100.
    int left = 312;
    int right = 612;
    std::string topVert = "440";
    // The whole attribute text, so a test can spell a number as it likes, such as 1e6.
    std::string horizontalSpring = "stiffness='120' damping='18' mass='1'";
    std::string idleTime = "1.5";
    std::string offset = "<plunger_particles_offset x='1' y='-8' z='-0.5'/>";
    // Puts the sequence ahead of the slots in the file, where a check made while reading would not
    // know their count yet.
    bool sequenceFirst = false;

    // The sequence is printed on its own first, because it goes in either before the slots or
    // after the lock-pick.
    std::string text() const
    {
        std::ostringstream sequenceText;
        sequenceText << "<solve_sequence>";
        for (const std::int32_t value : sequence)
            sequenceText << "<slot_index value='" << value << "'/>";
        sequenceText << "</solve_sequence>";
        std::ostringstream out;
        out << "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
               "<skip allow_after_seconds='10'/><after_solved_idle_time value='"
            << idleTime << "'/><extra_resource_dependencies/>";
        if (sequenceFirst)
            out << sequenceText.str();
        out << "<slots>";
        // Only the spring's x depends on the index, running 362, 462, 562, so a test can tell one
        // slot from another.
        for (int i = 0; i < slots; ++i)
        {
            // The textures use three kinds of path: beside the file, through the parent folder and
            // from the root.
            out << "<slot><lock_texture src='lock.png'/><spring_texture src='spring.png'/>"
                   "<plunger_texture src='../common/plunger.png'/><left_plank_texture src='l.png'/>"
                   "<right_plank_texture src='/shared/r.png'/>"
                   "<spring_position x='"
                << 362 + 100 * i
                << "' y='330' z='9'/><lock_position x='1' y='280' z='8'/><plunger_position x='2' y='230' z='8.5'/>"
                   "<left_plank_position x='3' y='200' z='8'/><right_plank_position x='4' y='200' z='8'/>"
                   "<left_plank_pivot x='30' y='4'/><right_plank_pivot x='0' y='5'/></slot>";
        }
        out << "</slots><lockpick><texture src='pick.png'/><position x='7' y='8' z='5'/>"
               "<drag_mask src='mask.png' shift_x='-10' shift_y='40'/><y_max_shift value='60'/>"
               "<safe_vert_move_distance value='20'/><default_slot_index value='"
            << defaultSlot << "'/><move_rect left='" << left << "' top_horiz='520' right='" << right
            << "' bottom='600' top_vert='" << topVert << "'/><move_horiz " << horizontalSpring
            << "/><move_vert stiffness='200' damping='25' mass='1'/></lockpick>";
        if (!sequenceFirst)
            out << sequenceText.str();
        out << offset << "</config>";
        return out.str();
    }
};

class LockModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> makeLock(const LockFile& file = {})
    {
        // The file has to be in place before the model is built, since the constructor already
        // loads it.
        folder_.write(configPath, file.text());
        return std::make_unique<Model>(game_->model, std::nullopt);
    }

    // Pushes each slot to the top in turn.
    static std::vector<Push> pushAll(Model& model, const Ints& slots)
    {
        std::vector<Push> results;
        for (const std::int32_t slot : slots)
            results.push_back(model.pushToTop(slot));
        return results;
    }
};

TEST_F(LockModelTest, ReadsTheLockWithPathsBesideTheFileAndTheSequenceFromZero)
{
    // The numbers expected below are those LockFile prints when nothing is changed.
    const auto model = makeLock();
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getSlotCount(), 3u);
    EXPECT_EQ(config.getSlots()[0].lockTexture, "/minigames/pz05_opening_veltos_office/lock.png");
    // The two dots lead out of the lock's own folder into its neighbour.
    EXPECT_EQ(config.getSlots()[0].plungerTexture, "/minigames/common/plunger.png");
    EXPECT_EQ(config.getSlots()[0].rightPlankTexture, "/shared/r.png");
    // The third slot's spring stands at 362 + 2 * 100.
    EXPECT_EQ(config.getSlots()[2].springPosition.x, 562.0f);
    EXPECT_EQ(config.getSlots()[1].rightPlankPivot.y, 5.0f);
    // Each entry is one less than in the file, with the order kept.
    EXPECT_EQ(config.getSolveSequence(), (Ints{1, 2, 0}));
    const auto& pick = config.getLockpick();
    EXPECT_EQ(pick.dragMask, "/minigames/pz05_opening_veltos_office/mask.png");
    EXPECT_EQ(pick.dragMaskShift.x, -10.0f);
    EXPECT_EQ(pick.dragMaskShift.y, 40.0f);
    EXPECT_EQ(pick.position.z, 5.0f);
    // The rectangles differ only in their top, 520 for travelling and 440 for pushing.
    EXPECT_EQ(pick.moveRectHorz, Rect(312, 520, 612, 600));
    EXPECT_EQ(pick.moveRectVert, Rect(312, 440, 612, 600));
    EXPECT_EQ(pick.moveHorz.damping, 18.0f);
    EXPECT_EQ(config.getPlungerParticlesOffset().x, 1.0f);
    EXPECT_EQ(log_.errors(), std::vector<std::string>{});
}

TEST_F(LockModelTest, TheSampleLockLoadsCleanly)
{
    // The sample file is copied to the default path, so it is loaded the same way as the generated
    // ones.
    std::ifstream file(std::string(ORB_SAMPLE_DATA_DIR) + configPath);
    std::ostringstream text;
    text << file.rdbuf();
    folder_.write(configPath, text.str());
    const Model model(game_->model, std::nullopt);
    EXPECT_EQ(log_.errors(), std::vector<std::string>{});
    EXPECT_EQ(model.getConfig().getSlotCount(), 3u);
    // The sample lock must not start with the lock-pick already under the slot to be set first.
    EXPECT_FALSE(model.isNextInSequence(model.getCurrentSlot()));
}

// A refused file leaves no slots, so that nothing of it is shown, and keeps
// the particle offset of the last good file.
TEST_F(LockModelTest, RefusesFilesThatCannotBePlayed)
{
    struct Case
    {
        const char* name;
        LockFile file;
        // Part of the expected message, or null when the file must load.
        const char* error; // none: accepted
    };
    // Every case starts from the default file, which is accepted, so a refusal comes from what the
    // case changes.
    const auto with = [](auto change) {
        LockFile file;
        change(file);
        return file;
    };
    const char* const quantity = "Solve sequence elements quantity is not equal to slots quantity!";
    const char* const ordering = "Solve sequence is not an ordering of the slots!";
    const char* const defaultSlot = "Lockpick default slot is out of range!";
    const Case cases[] = {
        {"one entry more", with([](LockFile& f) {
             f.sequence = {2, 3, 1, 1};
         }),
         quantity},
        {"one entry fewer", with([](LockFile& f) {
             f.sequence = {2, 3};
         }),
         quantity},
        {"fewer, sequence first", with([](LockFile& f) {
             f.sequence = {2, 3};
             // The order of the elements must not matter: the shortage is reported with the same
             // message as when the slots come first.
             f.sequenceFirst = true;
         }),
         quantity},
        {"sequence first", with([](LockFile& f) { f.sequenceFirst = true; }), nullptr},
        {"a slot twice", with([](LockFile& f) {
             // The count is right here, so it is the repeated slot that refuses the file.
             f.sequence = {2, 2, 1};
         }),
         ordering},
        {"a slot past the last", with([](LockFile& f) {
             // The 4 becomes index 3, one past the last slot.
             f.sequence = {2, 4, 1};
         }),
         ordering},
        {"slot zero", with([](LockFile& f) {
             // The 0 becomes -1, although the three values would be a proper order if they were
             // counted from 0.
             f.sequence = {0, 1, 2};
         }),
         ordering},
        {"lowest int", with([](LockFile& f) {
             // Less 1 this would leave the int range; the reader keeps it as -1. It is written as
             // a subtraction because 2147483648 is not an int literal.
             f.sequence = {2, -2147483647 - 1, 1};
         }),
         ordering},
        {"default slot N", with([](LockFile& f) { f.defaultSlot = 3; }), defaultSlot},
        {"default slot N - 1", with([](LockFile& f) { f.defaultSlot = 2; }), nullptr},
        {"default slot -1", with([](LockFile& f) { f.defaultSlot = -1; }), defaultSlot},
        {"rectangle of N pixels", with([](LockFile& f) { f.right = f.left + 3; }), nullptr},
        {"rectangle under N pixels", with([](LockFile& f) { f.right = f.left + 2; }),
         "Lockpick move rectangle is narrower than its 3 slots!"},
        {"rectangle from the lowest to the highest int", with([](LockFile& f) {
             // The width is 4294967295, which takes 64 bits to compute; in 32 bits it would wrap
             // to -1 and look too narrow.
             f.left = -2147483647 - 1;
             f.right = 2147483647;
         }),
         nullptr},
        {"rectangle left of its left", with([](LockFile& f) { f.right = f.left - 10; }),
         "Lockpick move rectangle has its edges out of order!"},
        {"pushing rectangle upside down", with([](LockFile& f) { f.topVert = "700"; }),
         "Lockpick move rectangle has its edges out of order!"},
        {"massless spring", with([](LockFile& f) { f.horizontalSpring = "stiffness='120' damping='18' mass='0'"; }),
         "Lockpick spring \"move_horiz\" of stiffness 120, damping 18 and mass 0 never comes to rest"},
        {"spring too stiff for the steps",
         with([](LockFile& f) { f.horizontalSpring = "stiffness='1e6' damping='18' mass='1'"; }),
         "never comes to rest"},
        {"no slots", with([](LockFile& f) {
             // The two counts would agree at zero, so the refusal comes from the missing first
             // slot element, before validate runs.
             f.slots = 0;
             f.sequence = {};
         }),
         "absent tag \"slot\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A good lock is loaded first, so the empty lists expected below show that the refused
        // file cleared it.
        const auto model = makeLock();
        // Leaves only the errors of the second load to be checked.
        log_.clear();
        model->getConfig().loadConfigFromText(c.file.text(), configPath, false);
        if (!c.error)
        {
            EXPECT_EQ(log_.errors(), std::vector<std::string>{});
            EXPECT_EQ(model->getConfig().getSlotCount(), 3u);
            continue;
        }
        EXPECT_TRUE(log_.contains(c.error)) << testing::PrintToString(log_.errors());
        // This second message shows that the exception was caught during loading and did not reach
        // the caller.
        EXPECT_TRUE(log_.contains("could not parse file"));
        EXPECT_EQ(model->getConfig().getSlotCount(), 0u);
        EXPECT_EQ(model->getConfig().getSolveSequence(), Ints{});
        // The offset survives although the slots are gone, since clearImpl does not touch it.
        EXPECT_EQ(model->getConfig().getPlungerParticlesOffset().x, 1.0f);
    }
}

TEST_F(LockModelTest, SetsSlotsOnlyInTheSequenceAndDropsThemOnAWrongOne)
{
    struct Case
    {
        const char* name;
        Ints pushes;
        // One result for each push, in the same order.
        std::vector<Push> results;
        // The slots still set after the last push.
        Ints raised;
    };
    // The sequence is 1, 2, 0.
    const Case cases[] = {
        {"the first", {1}, {Push::Set}, {1}},
        {"a wrong one with nothing set", {0}, {Push::Missed}, {}},
        {"a set one again", {1, 1}, {Push::Set, Push::AlreadySet}, {1}},
        {"a wrong one after the first", {1, 0}, {Push::Set, Push::MissedDrop}, {}},
        {"the order whole", {1, 2, 0}, {Push::Set, Push::Set, Push::Set}, {1, 2, 0}},
        {"starting over", {1, 0, 1, 2}, {Push::Set, Push::MissedDrop, Push::Set, Push::Set}, {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Pushes leave state behind, so each case gets a fresh lock.
        const auto model = makeLock();
        EXPECT_EQ(pushAll(*model, c.pushes), c.results);
        EXPECT_EQ(model->getRaisedSlots(), c.raised);
        // The lock has three slots, so only a case that ends with three set ones counts as solved.
        EXPECT_EQ(model->isSolved(), c.raised.size() == 3u);
        // Whatever the pushes were, even after a drop, the set slots must begin the sequence.
        EXPECT_TRUE(model->fitsConfig());
    }
}

TEST_F(LockModelTest, NextInSequenceFollowsTheSetSlots)
{
    const auto model = makeLock();
    // Slot 0 is in the sequence but comes last, so it is not next yet.
    EXPECT_FALSE(model->isNextInSequence(0));
    EXPECT_TRUE(model->isNextInSequence(1));
    // One slot is set now, and the entry at index 1 of the sequence is slot 2.
    model->pushToTop(1);
    EXPECT_TRUE(model->isNextInSequence(2));
    model->pushToTop(2);
    EXPECT_TRUE(model->isNextInSequence(0));
    // The set slots are now as many as the sequence, so the size test must answer before the
    // sequence is indexed past its end.
    model->pushToTop(0);
    // Nothing is next once every slot is set.
    for (std::int32_t slot : {-1, 0, 1, 2, 3})
        EXPECT_FALSE(model->isNextInSequence(slot)) << slot;
}

TEST_F(LockModelTest, SkipSetsTheWholeSequenceAndTheRecordKeepsItsOrder)
{
    using SerializeTest::ArchiveForm;
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeLock();
        // Copies the configured sequence whole, so the slots count as set in their proper order
        // without a push.
        saved->skip();
        EXPECT_TRUE(saved->isSolved());
        // Differs from the default slot 0, so a load that lost the value would show.
        saved->setCurrentSlot(2);
        // A second lock with nothing set, so what it holds afterwards comes from the record.
        const auto loaded = makeLock();
        SerializeTest::StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(loaded->getRaisedSlots(), (Ints{1, 2, 0}));
        EXPECT_EQ(loaded->getCurrentSlot(), 2);
        EXPECT_TRUE(loaded->isSolved());
    }
}

// One that does not fit is reset as it loads.
TEST_F(LockModelTest, TheRecordFitsOnlyWithItsSlotAmongTheSlotsAndItsSetSlotsBeginningTheSequence)
{
    struct Case
    {
        std::int32_t current;
        Ints raised;
        bool fits;
    };
    // The misfits are, in turn, a slot one past the last, a negative one, a set slot that does not
    // begin the sequence, a repeated one and a list longer than the sequence.
    const Case cases[] = {
        {0, {}, true},   {2, {1, 2}, true},  {3, {}, false},           {-1, {}, false},
        {0, {2}, false}, {0, {1, 1}, false}, {0, {1, 2, 0, 1}, false}, {0, {1, 2, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.raised) + " at " + std::to_string(c.current));
        const auto model = makeLock();
        // The record is written by hand, because pushes could never bring a model to set slots
        // such as 1, 1.
        SerializeTest::FunctionSerializable record([&](SerializeArchive& arc) {
            std::int32_t current = c.current;
            Ints raised = c.raised;
            // These four values precede the lock's own two fields in the record. Their order and
            // types must match what the model reads, or the current slot would be taken from the
            // wrong place.
            bool finished = false;
            std::uint32_t reserved = 0;
            float progress = 0.0f;
            float idle = 0.0f;
            arc % finished % reserved % progress % idle % current;
            serializePlainContainer(arc, raised);
        });
        SerializeTest::StoredArchive stored(SerializeTest::ArchiveForm::Binary);
        stored.save(record);
        // Clears what building the model logged, so the reset message can only come from the load.
        log_.clear();
        stored.load(*model);
        EXPECT_EQ(log_.contains("does not fit its configuration: reset"), !c.fits);
        // A record that does not fit ends at the default slot, which is 0 in this file.
        EXPECT_EQ(model->getCurrentSlot(), c.fits ? c.current : 0);
        EXPECT_EQ(model->getRaisedSlots(), c.fits ? c.raised : Ints{});
    }
}

TEST_F(LockModelTest, AResetAfterAReloadStandsUnderTheNewDefaultSlotWithNothingSet)
{
    const auto model = makeLock();
    // Both fields are moved off their reset values first. Slot 1 is neither the old default 0 nor
    // the new default 2, so the result can only come from a reset with the new file.
    model->pushToTop(1);
    model->setCurrentSlot(1);
    LockFile file;
    file.defaultSlot = 2;
    // No reset is called here; this load, with true as its last argument, has to bring it about.
    model->getConfig().loadConfigFromText(file.text(), configPath, true);
    EXPECT_EQ(model->getCurrentSlot(), 2);
    EXPECT_EQ(model->getRaisedSlots(), Ints{});
}

TEST_F(LockModelTest, ALockWithoutSlotsCountsAsSolvedAndItsRecordFits)
{
    LockFile file;
    // One entry against three slots gets the file refused, which is how the lock comes to have
    // none.
    file.sequence = {1};
    const auto model = makeLock(file);
    EXPECT_TRUE(log_.contains("Solve sequence elements quantity is not equal to slots quantity!"));
    // No slots are set and there are none to set, so the two counts agree.
    EXPECT_TRUE(model->isSolved());
    // The current slot is not held against the range when there are no slots.
    EXPECT_TRUE(model->fitsConfig());
    EXPECT_EQ(model->getConfig().slotUnderCursor(400.0f), std::nullopt);
}

TEST_F(LockModelTest, TheCursorFindsItsSlotByTheRectanglesWidthPerSlot)
{
    // From 312 to 612: 100 pixels per slot.
    const auto model = makeLock();
    // The values stand on both sides of each border: 411.9 and 412 part the first two slots, 511
    // and 512 the last two. Those beyond the edges go to the outer slots.
    const std::pair<float, std::int32_t> cases[] = {
        {-5000.0f, 0}, {200.0f, 0}, {311.0f, 0}, {312.0f, 0},  {411.9f, 0}, {412.0f, 1},
        {511.0f, 1},   {512.0f, 2}, {612.0f, 2}, {9000.0f, 2}, {1e30f, 2},
    };
    for (const auto& [x, slot] : cases)
        EXPECT_EQ(model->getConfig().slotUnderCursor(x), slot) << x;
    // 301 pixels leave one over: integer widths of 100.
    LockFile odd;
    // At 612.5 the cursor is cut to 612, 300 pixels from the left; divided by 100 that is 3, which
    // is held to slot 2.
    odd.right = 613;
    model->getConfig().loadConfigFromText(odd.text(), configPath, false);
    EXPECT_EQ(model->getConfig().slotUnderCursor(612.5f), 2);
}

TEST_F(LockModelTest, TheSolvedShiftSinksFromTheTopToRestWhileThePauseRunsOut)
{
    struct Case
    {
        std::string pause;
        // The time still to run, which may be negative or longer than the pause.
        float left;
        std::int32_t shift;
    };
    // 60 pixels at the top.
    const Case cases[] = {
        {"1.5", 1.5f, 60},
        {"1.5", 0.75f, 30},
        {"1.5", 0.0f, 0},
        {"1.5", -0.2f, 0},
        // Three quarters and exactly half a pixel round up, 0.4 pixel down.
        {"1.5", 0.01875f, 1},
        {"1.5", 0.0125f, 1},
        {"1.5", 0.01f, 0},
        {"1.5", 4.0f, 60},
        {"0", 0.0f, 0},
        {"0", 1.0f, 0},
        {"-1", -1.0f, 0},
    };
    // With 4 seconds left of 1.5 the quotient alone would give 160, so the full push limits it to
    // 60. For the pause of -1 the two signs would cancel to 60, so the 0 has to come from testing
    // the pause itself.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pause + " " + std::to_string(c.left));
        LockFile file;
        file.idleTime = c.pause;
        const auto model = makeLock(file);
        // Sets the remaining time directly instead of letting the pause run.
        model->setAfterSolvedIdleTime(c.left);
        EXPECT_EQ(model->solvedShift(), c.shift);
    }
}

TEST_F(LockModelTest, IsRegisteredUnderItsId)
{
    // Finds the lock by the id its registration gave, without naming the Model type.
    const Gamecore::PuzzleDescBase* desc = Gamecore::PuzzleDescBase::find("opening_veltos_office");
    ASSERT_NE(desc, nullptr);
    // createModel gets no path either, so the file must already stand at the default one.
    folder_.write(configPath, LockFile().text());
    // The cast shows that the id leads to this lock's Model and not to some other puzzle's.
    EXPECT_NE(dynamic_cast<Model*>(desc->createModel(game_->model, std::nullopt).get()), nullptr);
}
}
