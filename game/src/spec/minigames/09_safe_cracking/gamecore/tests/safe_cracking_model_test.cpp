/*
 * Checks the safe's model from its index arithmetic up to its saved records and its configuration.
 * Sixteen digits are numbered over three disks of six slots; two of them are shared by
 * neighbouring disks, and four stand in windows. Tests on the fixture build a safe over a
 * configuration file in the test folder, turn or refill its disks, run one operation and read back
 * digits and turns. Some record tests write the serialized fields by hand, so that they can store
 * states which do not fit a safe. Messages gather in one log per test, so the order of clearing,
 * acting and checking matters.
 */
#include "game/src/spec/minigames/09_safe_cracking/gamecore/tests/safe_fixture.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <physfs.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Named, so that its names stay apart from other games' tests built in one unit.
namespace SafeCrackingModelTest
{
using Gamecore::Puzzles::SafeCracking::DigitDef;
using Gamecore::Puzzles::SafeCracking::DigitSlots;
using Gamecore::Puzzles::SafeCracking::Model;
using Gamecore::Puzzles::SafeCracking::SafeDisk;
using SafeCrackingTest::configPath;
using SafeCrackingTest::configText;
using SafeCrackingTest::SafeTest;
using SerializeTest::ArchiveForm;
using SerializeTest::FunctionSerializable;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;
using Windows = std::array<int, 4>;

namespace
{
constexpr std::optional<int> none = std::nullopt;

TEST(SafeIndexes, EveryDigitIndexNamesItsWindowOrNone)
{
    // The left disk holds digits 0 to 5, the centre disk adds 6 to 10 and the right disk 11 to 15.
    // Each disk's right window lies three places after its left one, which puts the windows at 0,
    // 3, 8 and 13.
    const std::optional<int> windows[Model::numDigitsTotal] = {0, none, none, 1,    none, none, none, none,
                                                               2, none, none, none, none, 3,    none, none};
    for (int index = 0; index < Model::numDigitsTotal; ++index)
        EXPECT_EQ(Model::isVisibleDigit(index), windows[index]) << index;
    // The two mappings must undo each other: window 2 gives digit 8, and digit 8 gives window 2
    // again.
    for (int window = 0; window < Model::numVisibleDigits; ++window)
        EXPECT_EQ(Model::isVisibleDigit(Model::getVisibleDigitIndex(window)), window);
}

TEST(SafeIndexes, DigitsOnACommonDisk)
{
    // Digits 3 and 8 each lie on two disks, so the partner decides: 3 with 1 is the left disk, 3
    // with 6 the centre one. Digits 3 and 13 have none, though 8 shares a disk with each of them.
    const struct
    {
        int first;
        int second;
        std::optional<int> disk;
    } cases[] = {
        {3, 8, 1},  {0, 8, none}, {3, 1, 0},     {3, 6, 1},     {1, 6, none},  {0, 3, 0},
        {8, 13, 2}, {8, 11, 2},   {13, 12, 2},   {8, 6, 1},     {13, 6, none}, {0, 13, none},
        {2, 5, 0},  {7, 10, 1},   {12, 9, none}, {3, 13, none}, {8, 0, none},  {11, 15, 2},
    };
    for (const auto& c : cases)
    {
        // The order of the two digits must not matter, so each pair is asked both ways round.
        EXPECT_EQ(Model::getDigitsCommonDisk(c.first, c.second), c.disk) << c.first << " " << c.second;
        EXPECT_EQ(Model::getDigitsCommonDisk(c.second, c.first), c.disk) << c.second << " " << c.first;
    }

    // Neighbouring windows share the disk that has the number of the left one: 1 and 2 lie on disk
    // 1. Windows further apart share none.
    const struct
    {
        int first;
        int second;
        std::optional<int> disk;
    } windowCases[] = {{0, 1, 0}, {1, 0, 0}, {1, 2, 1}, {3, 2, 2}, {0, 2, none}, {1, 3, none}, {0, 3, none}};
    for (const auto& c : windowCases)
        EXPECT_EQ(Model::getVisibleDigitsCommonDisk(c.first, c.second), c.disk) << c.first << " " << c.second;
}

TEST(SafeIndexes, IndexesNoDigitHasAreFailedChecks)
{
    // These functions are static and need no safe, so the test captures the log itself instead of
    // using the fixture. A failed check is found by the text of its condition, so rewording the
    // condition in the model means changing it here too.
    LogCapture log;
    // After the failed check the call still returns, with 16, one past the last digit, as its
    // answer for a window that does not exist. The other three lookups answer with none.
    EXPECT_EQ(Model::getVisibleDigitIndex(4), Model::numDigitsTotal);
    EXPECT_TRUE(log.hasFailedCheck("visibleIndex < getNumVisibleDigits()"));
    EXPECT_EQ(Model::isVisibleDigit(16), none);
    EXPECT_TRUE(log.hasFailedCheck("idxDigit < numDigitsTotal"));
    EXPECT_EQ(Model::getDigitsCommonDisk(5, 5), none);
    EXPECT_TRUE(log.hasFailedCheck("idxDigit1 != idxDigit2"));
    EXPECT_EQ(Model::getVisibleDigitsCommonDisk(2, 2), none);
    EXPECT_TRUE(log.hasFailedCheck("idxVisibleDigit1 != idxVisibleDigit2"));
}

TEST_F(SafeTest, EachDigitIsFoundOnItsSlotOfTheTurnedDisks)
{
    const auto safe = makeSafe();
    safe->getDisk(0).moveSlots(1);
    safe->getDisk(1).moveSlots(-2);
    safe->getDisk(2).moveSlots(5);
    const std::optional<DigitDef> alone;
    // A digit's slot is the disk's left slot plus its place on the disk, modulo 6. The turns leave
    // the left slots at 1, 4 and 5, so digit 5 is on slot (1 + 5) % 6 = 0 of the left disk. Digits
    // 3 and 8 name two slots: first the right slot of the left-hand disk, then the left slot of
    // its neighbour.
    const DigitSlots expected[Model::numDigitsTotal] = {
        {{0, 1}, alone},          {{0, 2}, alone}, {{0, 3}, alone}, {{0, 4}, DigitDef{1, 4}},
        {{0, 5}, alone},          {{0, 0}, alone}, {{1, 5}, alone}, {{1, 0}, alone},
        {{1, 1}, DigitDef{2, 5}}, {{1, 2}, alone}, {{1, 3}, alone}, {{2, 0}, alone},
        {{2, 1}, alone},          {{2, 2}, alone}, {{2, 3}, alone}, {{2, 4}, alone},
    };
    // Sixteen digits and the two second slots make 18 pairs, as many as three disks have slots. A
    // slot named twice would leave the set smaller.
    std::set<std::pair<int, int>> covered;
    for (int index = 0; index < Model::numDigitsTotal; ++index)
    {
        const std::optional<DigitSlots> slots = safe->findDigitSlot(index);
        ASSERT_TRUE(slots) << index;
        EXPECT_EQ(slots->first, expected[index].first) << index;
        EXPECT_EQ(slots->second, expected[index].second) << index;
        covered.insert({slots->first.diskIndex_, slots->first.digitIndexOnDisk_});
        if (slots->second)
            covered.insert({slots->second->diskIndex_, slots->second->digitIndexOnDisk_});
    }
    // Every slot of every disk belongs to one digit.
    EXPECT_EQ(covered.size(), std::size_t(Model::numDisks * Model::numDigitsOnDisk));

    // One index below the range and one just past it: both get an empty answer instead of a slot.
    for (int index : {-1, 16})
        EXPECT_FALSE(safe->findDigitSlot(index)) << index;
    EXPECT_TRUE(log_.hasFailedCheck("idxDigit < getNumDigitsTotal()"));
}

TEST_F(SafeTest, TheWindowsShowTheirOwnersAndOnlyTheyAreJudged)
{
    const auto safe = makeSafe();
    EXPECT_EQ(windows(*safe), (Windows{7, 7, 2, 3}));
    // The windows show 7 7 2 3. The codes 7223, 7733 and 7722 each differ from that in one window,
    // 1, 2 and 3 in turn, so a single wrong window is enough to keep the safe locked.
    for (const auto& [solution, solved] :
         {std::pair{"7723", true}, {"7223", false}, {"7733", false}, {"1234", false}, {"7722", false}})
    {
        setSolution(*safe, solution);
        EXPECT_EQ(safe->isSolved(), solved) << solution;
    }

    // The loop above ended on 7722, so the fitting code has to be set again before the copies are
    // changed.
    setSolution(*safe, "7723");
    // The right disks' copies of the shared windows are not read.
    safe->getDisk(1).setDigit(safe->getDisk(1).getLeftSlot(), 5);
    safe->getDisk(2).setDigit(safe->getDisk(2).getLeftSlot(), 9);
    EXPECT_TRUE(safe->isSolved());
    // The left disk's right slot owns window 1, so unlike the two writes before it this one
    // changes what the window shows and unsolves the safe.
    safe->getDisk(0).setDigit(safe->getDisk(0).getRightSlot(), 5);
    EXPECT_FALSE(safe->isSolved());
    EXPECT_EQ(windows(*safe), (Windows{7, 5, 2, 3}));
}

TEST_F(SafeTest, SkipWritesTheSolutionIntoTheOwnersOnly)
{
    const auto safe = makeSafe();
    setSolution(*safe, "1234");
    // The turns move the windows away from slots 0 and 3: the left slots are now 2, 3 and 4 and
    // the right slots 5, 0 and 1. Skipping has to find the slots from the turned disks.
    safe->getDisk(0).moveSlots(2);
    safe->getDisk(1).moveSlots(3);
    safe->getDisk(2).moveSlots(4);
    ASSERT_FALSE(safe->isSolved());

    // No fresh disk holds a 1 or a 4, so no turn could show this code: skipping has to write
    // digits.
    safe->skip();

    EXPECT_TRUE(safe->isSolved());
    EXPECT_EQ(windows(*safe), (Windows{1, 2, 3, 4}));
    EXPECT_EQ(safe->getDisk(1).getDigit(safe->getDisk(1).getLeftSlot()), 2);
    EXPECT_EQ(safe->getDisk(2).getDigit(safe->getDisk(2).getLeftSlot()), 3);
    // Skipping solves the safe but does not mark the game finished.
    EXPECT_FALSE(safe->isFinished());
}

TEST_F(SafeTest, ResetRefillsTheDisksAndKeepsTheirTurns)
{
    const auto safe = makeSafe();
    for (int disk = 0; disk < Model::numDisks; ++disk)
    {
        // Digits, slots and angles all differ from those of a fresh safe, so what the reset
        // replaces can be told from what it keeps.
        arrange(*safe, disk, {1, 2, 3, 4, 5, 6}, disk + 2);
        safe->getDisk(disk).addAngle(-2.0f * float(disk + 1));
    }
    safe->setSkipProgress(0.5f);

    safe->reset();

    for (int disk = 0; disk < Model::numDisks; ++disk)
    {
        SCOPED_TRACE(disk);
        const SafeDisk& safeDisk = safe->getDisk(disk);
        for (int slot = 0; slot < Model::numDigitsOnDisk; ++slot)
            EXPECT_EQ(safeDisk.getDigit(slot), (std::array{7, 2, 3})[disk]);
        EXPECT_EQ(safeDisk.getLeftSlot(), disk + 2);
        // The right slot stays opposite the left one: (disk + 2 + 3) % 6 gives 5, 0 and 1.
        EXPECT_EQ(safeDisk.getRightSlot(), (disk + 5) % 6);
        EXPECT_EQ(safeDisk.getAngle(), -2.0f * float(disk + 1));
    }
    EXPECT_EQ(safe->getSkipProgress(), 0.0f);
    // This is the after_solved_idle_time of the fixture's configuration.
    EXPECT_EQ(safe->getAfterSolvedIdleTime(), 2.0f);
}

TEST_F(SafeTest, TheShuffleDealsTheFreshDigitsOverTheTurnedDisks)
{
    const auto safe = makeSafe();
    safe->getDisk(0).moveSlots(1);
    safe->getDisk(1).moveSlots(4);
    safe->getDisk(2).moveSlots(5);
    safe->getDisk(1).addAngle(1.25f);
    // Counts the random numbers drawn. Sixteen digits need 15 swaps, since the shared ones are
    // dealt once and not once for each disk.
    int draws = 0;
    // Every position swaps with the first: the last digit comes first, the others move on by one.
    Random15::setSource([&draws] {
        ++draws;
        return 0;
    });
    safe->randomize();
    // The source refers to the local counter, so it is taken out again before the test ends.
    Random15::setSource({});

    EXPECT_EQ(draws, 15);
    // In index order the fresh digits are six 7s, five 2s and five 3s; after the shuffle they are
    // one 3, six 7s, five 2s and four 3s. Digit 0 is the 3 and lands on slot 1, the left disk's
    // left slot. The copies follow their owners: slot 4 of the centre disk takes the 7 of digit 3,
    // and slot 5 of the right disk the 2 of digit 8.
    const std::array<std::array<int, 6>, 3> digits = {{{7, 3, 7, 7, 7, 7}, {2, 2, 2, 2, 7, 7}, {2, 3, 3, 3, 3, 2}}};
    for (int disk = 0; disk < Model::numDisks; ++disk)
        for (int slot = 0; slot < Model::numDigitsOnDisk; ++slot)
            EXPECT_EQ(safe->getDisk(disk).getDigit(slot), digits[disk][slot]) << disk << " " << slot;
    EXPECT_EQ(safe->getDisk(0).getLeftSlot(), 1);
    EXPECT_EQ(safe->getDisk(1).getLeftSlot(), 4);
    EXPECT_EQ(safe->getDisk(2).getLeftSlot(), 5);
    EXPECT_EQ(safe->getDisk(1).getAngle(), 1.25f);
    EXPECT_EQ(windows(*safe), (Windows{3, 7, 2, 3}));
}

// One disk as a record holds it.
struct DiskRecord
{
    std::array<std::int32_t, 6> digits{};
    std::int32_t leftSlot = 0;
    // Stored beside the left slot although it follows from it: a record fits only when this is
    // (leftSlot + 3) % 6.
    std::int32_t rightSlot = 3;
    float angle = 0.0f;
};

// The base fields, then the three disks each in a nested record.
void writeRecord(SerializeArchive& arc, std::array<DiskRecord, 3> disks)
{
    // The archive's operator takes variables, as the same expression serves saving and loading, so
    // even fixed values are named here. Their order is the record's format.
    bool finished = false;
    std::uint32_t reserved = 0;
    float skipProgress = 0.25f;
    float idleTime = 0.5f;
    arc % finished % reserved % skipProgress % idleTime;
    for (DiskRecord& disk : disks)
    {
        // The order within a disk is fixed too: six digits by slot, left slot, right slot, angle.
        FunctionSerializable nested([&disk](SerializeArchive& inner) {
            for (std::int32_t& digit : disk.digits)
                inner % digit;
            inner % disk.leftSlot % disk.rightSlot % disk.angle;
        });
        arc % nested;
    }
}

TEST_F(SafeTest, TheRecordRoundTripsInBothArchiveForms)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeSafe();
        for (int disk = 0; disk < Model::numDisks; ++disk)
        {
            // Each disk gets its own digits, turn and angle, so disks or slots exchanged on the
            // way would show. The left slots are 1, 3 and 5, and the digits stay within 0 to 7.
            arrange(*saved, disk, {disk, disk + 1, disk + 2, disk + 3, disk + 4, disk + 5}, 2 * disk + 1);
            saved->getDisk(disk).addAngle(0.5f - float(disk));
        }
        saved->setSkipProgress(0.625f);
        // A second, fresh safe does the loading, so the values found in it come from the record.
        const auto loaded = makeSafe();
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        for (int disk = 0; disk < Model::numDisks; ++disk)
        {
            SCOPED_TRACE(disk);
            for (int slot = 0; slot < Model::numDigitsOnDisk; ++slot)
                EXPECT_EQ(loaded->getDisk(disk).getDigit(slot), disk + slot);
            EXPECT_EQ(loaded->getDisk(disk).getLeftSlot(), 2 * disk + 1);
            EXPECT_EQ(loaded->getDisk(disk).getRightSlot(), (2 * disk + 4) % 6);
            EXPECT_EQ(loaded->getDisk(disk).getAngle(), 0.5f - float(disk));
        }
        EXPECT_EQ(loaded->getSkipProgress(), 0.625f);
        EXPECT_TRUE(loaded->fitsConfig());
    }
}

TEST_F(SafeTest, ARecordThatNoDiskCanShowLoadsAsAFreshGame)
{
    // Fits in every field. Its last digit, 9, is on no fresh disk and so tells a loaded left disk
    // from a refilled one.
    const DiskRecord sound{{0, 1, 2, 3, 4, 9}, 2, 5, 1.5f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        DiskRecord disk;
        bool fits;
        // A wrong digit alone costs the digits but not the turn. A wrong slot or angle drops the
        // whole turn: with an angle that is not a number, the left slot goes back to 0 although
        // the recorded 2 was valid.
        bool turnKept; // by the fresh game
    } cases[] = {
        {"sound", sound, true, true},
        {"left slot past the disk", {{}, 6, 3, 0.0f}, false, false},
        {"negative left slot", {{}, -1, 2, 0.0f}, false, false},
        {"right slot not opposite", {{}, 1, 3, 0.0f}, false, false},
        {"right slot past the disk", {{}, 3, 6, 0.0f}, false, false},
        {"digit above nine", {{0, 10, 0, 0, 0, 0}, 2, 5, 1.5f}, false, true},
        {"negative digit", {{0, 0, 0, 0, 0, -1}, 2, 5, 1.5f}, false, true},
        {"angle not a number", {{}, 2, 5, nan}, false, false},
        {"endless angle", {{}, 2, 5, -inf}, false, false},
    };
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(SerializeTest::archiveFormName(form) + " " + c.name);
            const auto safe = makeSafe();
            FunctionSerializable record([&c, &sound](SerializeArchive& arc) {
                // Only the centre disk varies. The sound disks around it show that a reset refills
                // all the digits but drops the turn of the broken disk alone.
                writeRecord(arc, {sound, c.disk, sound});
            });
            StoredArchive stored(form);
            stored.save(record);
            // Leaves only the messages of the load that follows.
            log_.clear();
            stored.load(*safe);

            EXPECT_TRUE(safe->fitsConfig());
            EXPECT_EQ(log_.contains("does not fit its configuration: reset"), !c.fits);
            EXPECT_EQ(safe->getSkipProgress(), c.fits ? 0.25f : 0.0f);
            EXPECT_EQ(safe->getDisk(0).getDigit(5), c.fits ? 9 : 7);
            EXPECT_EQ(safe->getDisk(1).getLeftSlot(), c.turnKept ? 2 : 0);
            EXPECT_EQ(safe->getDisk(1).getAngle(), c.turnKept ? 1.5f : 0.0f);
            // The sound disks keep their turns.
            EXPECT_EQ(safe->getDisk(0).getLeftSlot(), 2);
            EXPECT_EQ(safe->getDisk(2).getRightSlot(), 5);
        }
    }
}

TEST_F(SafeTest, ARecordEndingInsideADiskLoadsAsAFreshGame)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // The left disk whole, then the centre disk's digits and left slot,
        // and nothing after.
        FunctionSerializable cut([](SerializeArchive& arc) {
            // Differs from a fresh game, so that the check after the load shows this value did not
            // survive the reset.
            bool finished = true;
            std::uint32_t reserved = 0;
            float progress = 0.5f;
            float idle = 0.5f;
            arc % finished % reserved % progress % idle;
            DiskRecord left{{1, 1, 1, 1, 1, 1}, 1, 4, 0.0f};
            FunctionSerializable first([&left](SerializeArchive& inner) {
                for (std::int32_t& digit : left.digits)
                    inner % digit;
                inner % left.leftSlot % left.rightSlot % left.angle;
            });
            FunctionSerializable second([](SerializeArchive& inner) {
                std::int32_t digit = 4;
                for (int slot = 0; slot < 6; ++slot)
                    inner % digit;
                std::int32_t leftSlot = 5;
                inner % leftSlot;
            });
            arc % first % second;
        });
        const auto safe = makeSafe();
        StoredArchive stored(form);
        stored.save(cut);
        // The failure still reaches the caller, but by then the safe has been put back into a
        // playable state.
        EXPECT_ANY_THROW(stored.load(*safe));

        EXPECT_TRUE(safe->fitsConfig());
        EXPECT_FALSE(safe->isFinished());
        EXPECT_EQ(windows(*safe), (Windows{7, 7, 2, 3}));
        // The left disk was read whole and keeps its turn. The centre disk, cut off after its left
        // slot of 5, stands at 0.
        EXPECT_EQ(safe->getDisk(0).getLeftSlot(), 1);
        EXPECT_EQ(safe->getDisk(1).getLeftSlot(), 0);
        EXPECT_TRUE(log_.contains("the saved record ends early: reset"));
    }
}

TEST_F(SafeTest, TheConfigurationGivesTheSafesSettings)
{
    const auto safe = makeSafe();
    const auto& config = safe->getConfig();
    EXPECT_EQ(config.getRadius(), 40.0f);
    EXPECT_EQ(config.getDangerRadius(), 12.5f);
    EXPECT_EQ(config.getHintExtraPlayTime(), 0.75f);
    for (int window = 0; window < 4; ++window)
        EXPECT_EQ(config.getSolutionDigit(window), (std::array{7, 2, 3, 3})[window]);
    EXPECT_EQ(config.getAfterSolvedIdleTime(), 2.0f);
    // Compared before the call below, which adds a failed check to the same log.
    EXPECT_EQ(log_.errors(), Strings{});

    EXPECT_EQ(config.getSolutionDigit(4), -1);
    EXPECT_TRUE(log_.hasFailedCheck("index < int(getNumSolutionDigits())"));
}

TEST_F(SafeTest, ABrokenConfigurationLeavesTheDefaultsWhichTheSkipStillSolves)
{
    const struct
    {
        const char* name;
        // Names only the element under test; the others keep the fixture's valid text. An empty
        // string leaves the element out altogether, which is a different case from an empty
        // attribute. The codes with a letter or a sign have four characters, so they pass the
        // count and fail on the character.
        SafeCrackingTest::Settings settings;
        Strings messages;
    } cases[] = {
        {"three digits",
         {.solution = "<solution digits='723'/>"},
         {"wrong number of solution digits", "TiXmlExt::AttributeException caught"}},
        {"five digits", {.solution = "<solution digits='72334'/>"}, {"wrong number of solution digits"}},
        {"no digits", {.solution = "<solution digits=''/>"}, {"wrong number of solution digits"}},
        {"a letter",
         {.solution = "<solution digits='72a3'/>"},
         {"invalid digit a", "TiXmlExt::AttributeException caught"}},
        {"a sign", {.solution = "<solution digits='-723'/>"}, {"invalid digit -"}},
        {"no digits attribute", {.solution = "<solution code='7233'/>"}, {"TiXmlExt::AttributeException caught"}},
        {"no solution", {.solution = ""}, {"TiXmlExt::ElementException caught"}},
        {"no radius", {.radius = ""}, {"TiXmlExt::ElementException caught"}},
        {"a radius that does not read",
         {.radius = "<radius value='wide'/>"},
         {"Bad lexical cast 'wide' -> 'float'", "TiXmlExt::AttributeException caught"}},
        {"no hints", {.hints = "<hint extra_play_time='1'/>"}, {"TiXmlExt::ElementException caught"}},
        {"no play time", {.hints = "<hints extra_time='1'/>"}, {"TiXmlExt::AttributeException caught"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before left its broken text in the file, and each safe has to start from a
        // valid configuration.
        folder_.write(configPath, configText());
        const auto safe = makeSafe();
        safe->getDisk(2).moveSlots(1);
        folder_.write(configPath, configText(c.settings));
        log_.clear();

        // Reloads the changed file into the living safe, in place of the values it was built with.
        safe->getConfig().resourceChanged(configPath);

        for (const std::string& message : c.messages)
            EXPECT_TRUE(log_.contains(message)) << message << ::testing::PrintToString(log_.lines());
        EXPECT_TRUE(log_.contains("Gamecore::Puzzles::SafeCracking::Config::loadConfig()"));
        const auto& config = safe->getConfig();
        // Nothing read before the failure is kept: with only the play time missing, the radius of
        // 40 was valid, yet the default of 1 is in force.
        EXPECT_EQ(config.getRadius(), 1.0f);
        EXPECT_EQ(config.getDangerRadius(), 0.5f);
        EXPECT_EQ(config.getHintExtraPlayTime(), 0.0f);
        // Not reset: the turn stays.
        EXPECT_EQ(safe->getDisk(2).getLeftSlot(), 1);
        EXPECT_FALSE(safe->isSolved());
        // The default code is 1234. The fresh disks do not show it, but skipping can write it, so
        // a broken configuration does not leave the player stuck.
        safe->skip();
        EXPECT_TRUE(safe->isSolved());
        EXPECT_EQ(windows(*safe), (Windows{1, 2, 3, 4}));
    }
}

TEST_F(SafeTest, TheSampleSafeIsRegisteredAndReadsItsConfiguration)
{
    // The last argument puts the sample data ahead of what was mounted earlier. The fixture wrote
    // a file with a radius of 40 under the same path, so the 90 expected below shows that the
    // sample was read.
    ASSERT_NE(PHYSFS_mount(ORB_SAMPLE_DATA_DIR, nullptr, 0), 0);
    const Gamecore::PuzzleDescBase* registration = Gamecore::PuzzleDescBase::find("safe_cracking");
    ASSERT_NE(registration, nullptr);
    const std::unique_ptr<Gamecore::PuzzleModel> model = registration->createModel(game_->model, std::nullopt);
    // The configuration was read while the model was created, so the data can go before the
    // checks.
    PHYSFS_unmount(ORB_SAMPLE_DATA_DIR);

    // The registry hands out the base class; the cast makes sure that the name leads to this
    // safe's model.
    const auto* safe = dynamic_cast<const Model*>(model.get());
    ASSERT_NE(safe, nullptr);
    const auto& config = safe->getConfig();
    EXPECT_EQ(config.getFolder(), "/minigames/pz09_safe_cracking/");
    EXPECT_EQ(config.getRadius(), 90.0f);
    EXPECT_EQ(config.getDangerRadius(), 25.0f);
    EXPECT_EQ(config.getHintExtraPlayTime(), 0.5f);
    for (int window = 0; window < 4; ++window)
        EXPECT_EQ(config.getSolutionDigit(window), (std::array{7, 2, 3, 3})[window]);
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Error), Strings{});
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Warning), Strings{});
    EXPECT_FALSE(safe->isSolved());
}
}
}
