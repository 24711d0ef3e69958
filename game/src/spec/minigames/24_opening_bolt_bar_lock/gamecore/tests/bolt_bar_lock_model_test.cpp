// The bolt-bar lock's settings, its checks, its sequence rule and its record.
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/gamecore/gamecore_pz24.h"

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

// Named: the test program holds every game's tests.
namespace BoltBarLockModelTests
{
using Gamecore::Puzzles::OpeningBoltBarLock::Config;
using Gamecore::Puzzles::OpeningBoltBarLock::Model;
using Ints = std::vector<std::int32_t>;
using Strings = std::vector<std::string>;

// A reference that starts with a slash is taken as it stands. Others are resolved against the
// directory of this file, so ../common/spring.png becomes /minigames/common/spring.png.
const std::string configPath = "/minigames/pz24_opening_veltos_office/config.xml";

// A lock file with the common part and what the tests vary; the sequence as written, from 1.
struct LockFile
{
    int slots = 3;
    // Wider than the 32 bits the settings hold, so that a test can write a number such as
    // 4294967297 and see it refused.
    std::vector<long long> sequence = {2, 3, 1};
    long long defaultSlot = 0;
    bool withMoveTime = true;
    bool withLamp = true;

    // Positions grow by 100 per slot: slot 2 has its spring at x 300 + 200 = 500, slot 3 its lock
    // part at 290 + 300 = 590. Lamp names count from 1, so slot 1 gets lamp_02. The two flags drop
    // a required element altogether instead of leaving it empty.
    std::string text() const
    {
        std::ostringstream out;
        out << "<config>" << GamecoreTest::commonConfigElements() << "<slots>";
        for (int i = 0; i < slots; ++i)
        {
            out << "<slot><lock_texture src='lock.png'/><spring_texture src='../common/spring.png'/>"
                   "<spring_position x='"
                << 300 + 100 * i << "' y='100' z='9'/><lock_position x='" << 290 + 100 * i << "' y='180' z='8'/>";
            if (withLamp)
                out << "<lamp name='lamp_0" << i + 1 << "'/>";
            out << "</slot>";
        }
        out << "</slots><lockpick><texture src='/shared/pick.png'/><position x='7' y='8' z='5'/>"
               "<drag_mask src='mask.png' shift_x='-10' shift_y='40'/><y_max_shift value='60'/>"
               "<safe_vert_move_distance value='20'/><default_slot_index value='"
            << defaultSlot << "'/><move_to_slot_distance value='30'/></lockpick><solve_sequence>";
        for (const long long value : sequence)
            out << "<slot_index value='" << value << "'/>";
        out << "</solve_sequence>";
        if (withMoveTime)
            out << "<move_to_slot_time value='0.4'/>";
        out << "</config>";
        return out.str();
    }
};

// Takes a plain function pointer, so the lambdas given to it cannot capture. It changes a fresh
// default file, and the fields a lambda leaves alone keep values that load.
LockFile with(void (*change)(LockFile&))
{
    LockFile file;
    change(file);
    return file;
}

// Config does not tell the length of its sequence, so the slot count bounds the loop; the two are
// equal in a file that was accepted. After a refusal the result is empty.
Ints sequenceOf(const Config& config)
{
    Ints sequence;
    for (std::size_t k = 0; k < config.getNumSlots(); ++k)
        sequence.push_back(config.getSolveSlotIndex(std::int32_t(k)));
    return sequence;
}

class BoltBarLockModelTest : public GamecoreTest::MinigameTest
{
protected:
    // Without an argument the lock has three slots, default slot 0 and the written sequence 2, 3,
    // 1, which the settings hold as 1, 2, 0. The tests below count on that order.
    std::unique_ptr<Model> makeLock(const LockFile& file = {}) { return loadMinigame<Model>(configPath, file.text()); }
};

TEST_F(BoltBarLockModelTest, ReadsTheLockWithPathsBesideTheFileAndTheSequenceFromZero)
{
    const auto model = makeLock(with([](LockFile& f) {
        f.slots = 4;
        f.sequence = {3, 1, 4, 2};
    }));
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getNumSlots(), 4u);
    // The written 3, 1, 4, 2 becomes 2, 0, 3, 1 when counted from 0. The inverse would be 1, 3, 0,
    // 2, so storing the place of each slot instead of the slot at each place would fail here.
    EXPECT_EQ(sequenceOf(config), (Ints{2, 0, 3, 1}));
    EXPECT_EQ(config.getSlot(0).lockTexture, "/minigames/pz24_opening_veltos_office/lock.png");
    EXPECT_EQ(config.getSlot(0).springTexture, "/minigames/common/spring.png");
    EXPECT_EQ(config.getSlot(2).springPosition, Vector3(500, 100, 9));
    EXPECT_EQ(config.getSlot(3).lockPosition, Vector3(590, 180, 8));
    EXPECT_EQ(config.getSlot(1).lampName, "lamp_02");
    const auto& pick = config.getLockpick();
    EXPECT_EQ(pick.texture, "/shared/pick.png");
    EXPECT_EQ(pick.dragMask, "/minigames/pz24_opening_veltos_office/mask.png");
    EXPECT_EQ(pick.position, Vector3(7, 8, 5));
    // The mask element gives only shift_x and shift_y, so z keeps its default of 0.
    EXPECT_EQ(pick.maskOffset, Vector3(-10, 40, 0));
    EXPECT_EQ(pick.yMaxShift, 60);
    EXPECT_EQ(pick.safeVertMoveDistance, 20);
    EXPECT_EQ(pick.moveToSlotDistance, 30);
    EXPECT_EQ(config.getMoveToSlotTime(), 0.4f);
    EXPECT_EQ(model->getCurrentSlot(), 0);
    EXPECT_EQ(model->getPushedSlots(), Ints{});
    EXPECT_FALSE(model->isSolved());
}

TEST_F(BoltBarLockModelTest, TheSampleLockLoadsCleanly)
{
    std::ifstream file(std::string(ORB_SAMPLE_DATA_DIR) + configPath, std::ios::binary);
    ASSERT_TRUE(file);
    std::ostringstream text;
    text << file.rdbuf();
    // The model first loads the generated file. The log is emptied after that, so the errors
    // checked below come from the sample alone.
    const auto model = makeLock();
    log_.clear();
    model->getConfig().loadConfigFromText(text.str(), configPath, true);
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(model->getConfig().getNumSlots(), 3u);
}

// Each refused file leaves the lock without slots, solved at once; the
// common part read before the failure stays.
TEST_F(BoltBarLockModelTest, RefusesFilesThatCannotBePlayed)
{
    const char* const quantity = "Solve sequence elements quantity is not equal to slots quantity!";
    const char* const defaultSlot = "Lockpick default slot is out of range!";
    // A case passes when its text occurs in the log, so a fragment of the message is enough where
    // the full wording does not matter.
    const struct
    {
        const char* name;
        LockFile file;
        const char* error; // none: accepted
    } cases[] = {
        {"one entry more", with([](LockFile& f) {
             // The extra entry also repeats slot 1, yet the message about the quantity is the one
             // that must appear.
             f.sequence = {2, 3, 1, 1};
         }),
         quantity},
        {"one entry fewer", with([](LockFile& f) {
             f.sequence = {2, 3};
         }),
         quantity},
        {"default slot past the last", with([](LockFile& f) { f.defaultSlot = 3; }), defaultSlot},
        {"default slot the last", with([](LockFile& f) { f.defaultSlot = 2; }), nullptr},
        {"default slot -1", with([](LockFile& f) { f.defaultSlot = -1; }), "Lockpick default slot -1 is negative!"},
        {"slot 0", with([](LockFile& f) {
             f.sequence = {0, 1, 2};
         }),
         "Solve sequence names slot 0, but the lock has slots 1 to 3!"},
        {"slot past the last", with([](LockFile& f) {
             f.sequence = {2, 4, 1};
         }),
         "Solve sequence names slot 4, but the lock has slots 1 to 3!"},
        {"lowest int", with([](LockFile& f) {
             // The lowest 32-bit value can still be read, but taking 1 from it to count from 0
             // would overflow, so its range has to be checked before that step.
             f.sequence = {2, -2147483648LL, 1};
         }),
         "but the lock has slots 1 to 3!"},
        {"a slot twice", with([](LockFile& f) {
             f.sequence = {2, 2, 1};
         }),
         "Solve sequence names slot 2 twice!"},
        {"a number too large", with([](LockFile& f) {
             // This is 2^32 + 1. Cut to 32 bits it would read as slot 1 and the list as 2, 1, 1,
             // which would bring the message about a repeated slot instead of the one expected.
             f.sequence = {2, 4294967297LL, 1};
         }),
         "could not parse"},
        {"no slots", with([](LockFile& f) {
             f.slots = 0;
             // Emptied as well, so that the two sizes agree at 0 and the quantity check cannot be
             // what refuses the file.
             f.sequence = {};
         }),
         "absent tag \"slot\""},
        {"no slot index", with([](LockFile& f) { f.sequence = {}; }), "absent tag \"slot_index\""},
        {"no slot time", with([](LockFile& f) { f.withMoveTime = false; }), "absent tag \"move_to_slot_time\""},
        {"no lamp", with([](LockFile& f) { f.withLamp = false; }), "absent tag \"lamp\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting from a lock that loaded makes the checks below show values being cleared:
        // yMaxShift goes from 60 to 0 and the slot time from 0.4 back to 1.
        const auto model = makeLock();
        log_.clear();
        model->getConfig().loadConfigFromText(c.file.text(), configPath, false);
        if (!c.error)
        {
            EXPECT_EQ(errors(), Strings{});
            EXPECT_EQ(model->getConfig().getNumSlots(), 3u);
            continue;
        }
        EXPECT_TRUE(log_.contains(c.error)) << testing::PrintToString(errors());
        EXPECT_TRUE(log_.contains("could not parse file"));
        EXPECT_EQ(model->getConfig().getNumSlots(), 0u);
        EXPECT_EQ(model->getConfig().getLockpick().yMaxShift, 0);
        EXPECT_EQ(model->getConfig().getMoveToSlotTime(), 1.0f);
        EXPECT_EQ(model->getConfig().getSkipSpeed(), 0.1f);
        // With no slots left, an empty list of pushed slots already completes the sequence.
        EXPECT_TRUE(model->isSolved());
    }
}

// A failed reload under a lock with parts up leaves none that the emptied
// settings do not have: the lock starts afresh, solved.
TEST_F(BoltBarLockModelTest, AFailedReloadLeavesNoPushedSlotBehind)
{
    const auto model = makeLock();
    // Slot 1 comes first in the sequence 1, 2, 0, so the lock is in a state that fits its settings
    // until the reload.
    model->addPushedSlot(1);
    model->setCurrentSlot(2);
    // Replaces the stored file with one that is refused for repeating slot 1; resourceChanged then
    // reads it from the folder.
    folder_.write(configPath, with([](LockFile& f) { f.sequence = {1, 1, 1}; }).text());
    log_.clear();
    model->getConfig().resourceChanged(configPath);
    EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
    EXPECT_EQ(model->getPushedSlots(), Ints{});
    EXPECT_EQ(model->getCurrentSlot(), 0);
    EXPECT_TRUE(model->isSolved());
}

TEST_F(BoltBarLockModelTest, OnlyTheNextSlotOfTheSequenceGoesUpNext)
{
    const auto model = makeLock();
    const struct
    {
        Ints pushed;
        Ints next; // of slots 0, 1, 2
    } cases[] = {
        {{}, {0, 1, 0}},
        {{1}, {0, 0, 1}},
        {{1, 2}, {1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.pushed));
        // The cases share one model, so the slots pushed by the case before have to go first.
        model->clearPushedSlots();
        for (const std::int32_t slot : c.pushed)
            model->addPushedSlot(slot);
        Ints next;
        for (std::int32_t slot = 0; slot < 3; ++slot)
            next.push_back(model->isNextInSequence(slot) ? 1 : 0);
        EXPECT_EQ(next, c.next);
        EXPECT_FALSE(model->isSolved());
    }
    // The last case left slots 1 and 2 up, so slot 0 alone completes the sequence.
    log_.clear();
    model->addPushedSlot(0);
    EXPECT_TRUE(model->isSolved());
    // Asked beyond the sequence: a failed check, and no slot is next.
    EXPECT_FALSE(model->isNextInSequence(0));
    EXPECT_TRUE(log_.contains("debug check"));
}

TEST_F(BoltBarLockModelTest, SkipPushesTheWholeSequenceAndTheRecordKeepsItsOrder)
{
    using SerializeTest::ArchiveForm;
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeLock();
        // Slot 2 is neither the default slot nor the last of the sequence, both of which are 0.
        // Finding it unchanged below shows that a skip does not move the lock-pick.
        saved->setCurrentSlot(2);
        saved->skip();
        EXPECT_TRUE(saved->isSolved());
        EXPECT_EQ(saved->getPushedSlots(), (Ints{1, 2, 0}));
        EXPECT_EQ(saved->getCurrentSlot(), 2);

        const auto halfway = makeLock();
        halfway->addPushedSlot(1);
        halfway->addPushedSlot(2);
        halfway->setCurrentSlot(1);
        for (Model* source : {saved.get(), halfway.get()})
        {
            // A fresh lock stands at slot 0 with nothing up, so the matching values below can only
            // have come from the archive.
            const auto loaded = makeLock();
            SerializeTest::StoredArchive stored(form);
            stored.save(*source);
            stored.load(*loaded);
            EXPECT_EQ(loaded->getPushedSlots(), source->getPushedSlots());
            EXPECT_EQ(loaded->getCurrentSlot(), source->getCurrentSlot());
            EXPECT_EQ(loaded->isSolved(), source->isSolved());
        }
    }
}

// One that does not fit is reset as it loads: the play would show slots
// that do not exist.
TEST_F(BoltBarLockModelTest, TheRecordFitsOnlyWithItsSlotAmongTheSlotsAndItsPushedSlotsBeginningTheSequence)
{
    // With the sequence 1, 2, 0 a list fits when it is a beginning of it: 1, 2 does, 2 alone
    // leaves out the first place, 1, 1 repeats a slot and 1, 2, 0, 1 is too long. The current slot
    // must lie in 0 to 2, so 3 and -1 do not fit even with an empty list.
    const struct
    {
        std::int32_t current;
        Ints pushed;
        bool fits;
    } cases[] = {
        {0, {}, true},      {2, {1, 2}, true},        {3, {}, false},       {-1, {}, false},  {0, {2}, false},
        {0, {1, 1}, false}, {0, {1, 2, 0, 1}, false}, {0, {1, 2, 0}, true}, {1, {-1}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.pushed) + " at " + std::to_string(c.current));
        const auto model = makeLock();
        // Written by hand so that the record can hold states that do not fit. The values must go
        // out in the order the model reads them: four leading ones, the current slot, then the
        // pushed slots. A change to the model's record has to be repeated here.
        SerializeTest::FunctionSerializable record([&](SerializeArchive& arc) {
            std::int32_t current = c.current;
            Ints pushed = c.pushed;
            bool finished = false;
            std::uint32_t reserved = 0;
            float progress = 0.0f;
            float idle = 0.0f;
            arc % finished % reserved % progress % idle % current;
            serializePlainContainer(arc, pushed);
        });
        SerializeTest::StoredArchive stored(SerializeTest::ArchiveForm::Binary);
        stored.save(record);
        log_.clear();
        stored.load(*model);
        // Compared with the negated flag, so a reset of a record that does fit fails the test too.
        EXPECT_EQ(log_.contains("does not fit its configuration: reset"), !c.fits);
        EXPECT_EQ(model->getCurrentSlot(), c.fits ? c.current : 0);
        EXPECT_EQ(model->getPushedSlots(), c.fits ? c.pushed : Ints{});
    }
}

TEST_F(BoltBarLockModelTest, AResetStandsAtTheDefaultSlotWithNothingUp)
{
    // A default other than 0 tells a return to the configured slot from a mere return to zero.
    const auto model = makeLock(with([](LockFile& f) { f.defaultSlot = 2; }));
    EXPECT_EQ(model->getCurrentSlot(), 2);
    model->setCurrentSlot(0);
    model->addPushedSlot(1);
    model->reset();
    EXPECT_EQ(model->getCurrentSlot(), 2);
    EXPECT_EQ(model->getPushedSlots(), Ints{});
}

TEST_F(BoltBarLockModelTest, IsRegisteredUnderItsId)
{
    const Gamecore::PuzzleDescBase* desc = Gamecore::PuzzleDescBase::find("opening_bolt_bar_lock");
    ASSERT_NE(desc, nullptr);
    folder_.write(configPath, LockFile().text());
    // The cast shows that the id leads to this lock's own model and not merely to some puzzle
    // model.
    EXPECT_NE(dynamic_cast<Model*>(desc->createModel(game_->model, std::nullopt).get()), nullptr);
}
}
