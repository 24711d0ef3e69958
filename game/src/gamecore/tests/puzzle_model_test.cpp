/*
 * Checks the state a mini-game model holds: its start from the configuration, its skip progress
 * and finishing, its saved record, and the lookup of registered mini-games by id. The fixture
 * writes one small configuration, and the tests compare against its dial of 5 and idle time of
 * 1.5. Records are saved from one model, or written field by field, and loaded into a fresh one,
 * with a marker behind them that only arrives intact if the record was read to its exact end. A
 * record that does not fit the configuration must leave the model as if newly started.
 */
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using GamecoreTest::MinigameTest;
using GamecoreTest::testPuzzleConfigPath;
using GamecoreTest::TestPuzzleModel;
using SerializeTest::ArchiveForm;
using SerializeTest::FunctionSerializable;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

namespace
{
class PuzzleModelTest : public MinigameTest
{
protected:
    PuzzleModelTest()
    {
        // The smallest file that loads without errors: empty script references and an empty list
        // of extra resources are allowed, but their elements must be there.
        folder_.write(testPuzzleConfigPath, "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/>"
                                            "<on_help src=''/></scripts><skip allow_after_seconds='10'/>"
                                            "<after_solved_idle_time value='1.5'/><extra_resource_dependencies/>"
                                            "<dial value='5'/></config>");
    }

    // Saves one model and loads the record into another, followed by a
    // marker; answers the marker as loaded.
    static std::int32_t saveAndLoad(TestPuzzleModel& saved, TestPuzzleModel& loaded, ArchiveForm form)
    {
        // The two values differ, so an answer of 77 can only have come out of the archive. A
        // record read one field short or too far would put something else in its place.
        std::int32_t marker = 77;
        std::int32_t after = 0;
        FunctionSerializable savedFields([&](SerializeArchive& arc) {
            saved.serialize(arc);
            arc % marker;
        });
        FunctionSerializable loadedFields([&](SerializeArchive& arc) {
            loaded.serialize(arc);
            arc % after;
        });
        StoredArchive stored(form);
        stored.save(savedFields);
        stored.load(loadedFields);
        return after;
    }
};

TEST_F(PuzzleModelTest, StartsFromTheConfiguration)
{
    const auto model = makeModel(std::nullopt);
    EXPECT_FALSE(model->isFinished());
    EXPECT_EQ(model->getSkipProgress(), 0.0f);
    EXPECT_EQ(model->getAfterSolvedIdleTime(), 1.5f);
    EXPECT_EQ(model->position, 5);
    // Empty script references name nothing.
    EXPECT_EQ(model->getConfig().getOnEnterScript(), "");
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Error), Strings{});
}

TEST_F(PuzzleModelTest, SkipProgressStaysBetweenZeroAndOne)
{
    const auto model = makeModel(std::nullopt);
    // Values outside the range go to the nearer end, so -0.5 gives 0 and 7 gives 1. Those inside
    // are stored unchanged, which allows the exact comparison.
    for (const auto& [given, kept] : {std::pair{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {7.0f, 1.0f}})
    {
        model->setSkipProgress(given);
        EXPECT_EQ(model->getSkipProgress(), kept) << given;
    }
}

TEST_F(PuzzleModelTest, FinishingTwiceIsAFailedCheckAndStaysFinished)
{
    const auto model = makeModel(std::nullopt);
    model->skip();
    model->finish();
    EXPECT_TRUE(model->isFinished());
    EXPECT_FALSE(log_.hasFailedCheck("!finished_"));
    // The failed check is logged and the call returns, so the test can go on and look at the state
    // afterwards.
    model->finish();
    EXPECT_TRUE(model->isFinished());
    EXPECT_TRUE(log_.hasFailedCheck("!finished_"));
    EXPECT_EQ(model->journal.back(), "onFinish");
}

TEST_F(PuzzleModelTest, TheRecordRoundTripsInBothArchiveForms)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeModel(std::nullopt);
        // None of the values set here is what a new model starts with (position 5, progress 0,
        // idle time 1.5, not finished), so each one found in the loaded model must come from the
        // record.
        saved->position = 2;
        saved->setSkipProgress(0.375f);
        saved->setAfterSolvedIdleTime(0.25f);
        saved->finish();
        const auto loaded = makeModel(std::nullopt);
        EXPECT_EQ(saveAndLoad(*saved, *loaded, form), 77);
        EXPECT_TRUE(loaded->isFinished());
        EXPECT_EQ(loaded->getSkipProgress(), 0.375f);
        EXPECT_EQ(loaded->getAfterSolvedIdleTime(), 0.25f);
        EXPECT_EQ(loaded->position, 2);
    }
}

TEST_F(PuzzleModelTest, TheRecordKeepsItsFieldOrder)
{
    const auto model = makeModel(std::nullopt);
    // Saving straight into an XML element makes the order visible, since each value becomes a
    // child whose tag is its type. The tags do not name the fields, so loading depends on their
    // order: a field moved or added in between would shift those behind it.
    TiXmlElement archive("archive");
    SerializeArchiveXmlSaving saving(&archive);
    model->serialize(saving);
    Strings types;
    for (const TiXmlElement* value = archive.FirstChildElement(); value; value = value->NextSiblingElement())
        types.push_back(value->Value());
    // finished, reserved, skip progress, idle time, then the mini-game's own.
    EXPECT_EQ(types, (Strings{"bool", "uint", "float", "float", "int"}));
    // The reserved field is written as 0 and keeps its place between the finished flag and the
    // skip progress.
    EXPECT_STREQ(archive.FirstChildElement()->NextSiblingElement()->Attribute("value"), "0");
}

// A record saved against other settings is reset on loading, with a warning;
// what the archive holds after it still loads.
TEST_F(PuzzleModelTest, ALoadedRecordThatDoesNotFitItsConfigurationIsReset)
{
    // 5 is the dial and the highest position that fits; 6 and -2 lie just outside the range. The
    // second number is 5 throughout, as a reset also goes back to the dial.
    for (const auto& [position, kept] : {std::pair{5, 5}, {6, 5}, {-2, 5}})
    {
        SCOPED_TRACE(position);
        const auto saved = makeModel(std::nullopt);
        saved->position = position;
        saved->setAfterSolvedIdleTime(0.25f);
        const auto loaded = makeModel(std::nullopt);
        // Only the loading model checks, so the unfit position can be saved first.
        loaded->checksRecord = true;
        log_.clear();
        EXPECT_EQ(saveAndLoad(*saved, *loaded, ArchiveForm::Binary), 77);
        // Position 5 looks the same whether it was loaded or reset. The idle time decides: 0.25
        // comes from the record and 1.5 from the configuration.
        const bool fits = position == kept;
        EXPECT_EQ(loaded->position, kept);
        EXPECT_EQ(loaded->getAfterSolvedIdleTime(), fits ? 0.25f : 1.5f);
        EXPECT_EQ(log_.contains("does not fit its configuration: reset"), !fits);
    }
}

// The shared head as the configuration (skip after 10 s, idle 1.5 s) lets it
// be: a record beyond it is reset with the usual warning, and the archive
// after it still loads.
TEST_F(PuzzleModelTest, ALoadedRecordWhoseSharedTimesCannotBeIsReset)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Both ends of each range still fit: progress from 0 to 1 and idle time from 0 to the
    // configured 1.5, so 1.75 is already too long. NaN has cases of its own because each ordered
    // comparison with it is false, and a test for "too small or too large" would let it pass.
    const struct
    {
        float skipProgress;
        float idleTimeLeft;
        bool fits;
    } cases[] = {
        {0.0f, 0.0f, true}, {1.0f, 1.5f, true},   {0.5f, 0.25f, true},  {0.0f, nan, false},
        {0.0f, inf, false}, {0.0f, 1e30f, false}, {0.0f, -1.0f, false}, {0.0f, 1.75f, false},
        {nan, 0.0f, false}, {inf, 0.0f, false},   {-0.5f, 0.0f, false}, {1e30f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(std::pair{c.skipProgress, c.idleTimeLeft}));
        // Written field by field because setSkipProgress would pull -0.5 or 1e30 back into range
        // before saving. The types and their order must match what the model's serialize reads.
        FunctionSerializable head([&](SerializeArchive& arc) {
            // True in each record, so that isFinished also tells a kept record from one that was
            // reset.
            bool finished = true;
            std::uint32_t reserved = 0;
            float skipProgress = c.skipProgress;
            float idleTimeLeft = c.idleTimeLeft;
            arc % finished % reserved % skipProgress % idleTimeLeft;
        });
        // Fits the dial, which leaves the shared head as the only reason for a reset.
        std::int32_t position = 5;
        std::int32_t marker = 77;
        FunctionSerializable record([&](SerializeArchive& arc) {
            head.serialize(arc);
            arc % position % marker;
        });
        const auto loaded = makeModel(std::nullopt);
        std::int32_t after = 0;
        FunctionSerializable loadedFields([&](SerializeArchive& arc) {
            loaded->serialize(arc);
            arc % after;
        });
        log_.clear();
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(record);
        stored.load(loadedFields);
        // The whole record is read before it is judged, so the marker arrives even when the values
        // are thrown away.
        EXPECT_EQ(after, 77);
        EXPECT_EQ(loaded->isFinished(), c.fits);
        EXPECT_EQ(log_.contains("does not fit its configuration: reset"), !c.fits);
        if (!c.fits)
        {
            EXPECT_EQ(loaded->getSkipProgress(), 0.0f);
            EXPECT_EQ(loaded->getAfterSolvedIdleTime(), 1.5f);
        }
    }
}

// The registration built last is found first, so a game can stand in for
// another of the same id.
TEST_F(PuzzleModelTest, TheRegistrationBuiltLastIsFound)
{
    // Building the object is what registers it. The comparisons are by address, since both
    // registrations carry the same id.
    const Gamecore::PuzzleDesc<TestPuzzleModel> first("twice_registered");
    EXPECT_EQ(Gamecore::PuzzleDescBase::find("twice_registered"), &first);
    {
        const Gamecore::PuzzleDesc<TestPuzzleModel> second("twice_registered");
        EXPECT_EQ(Gamecore::PuzzleDescBase::find("twice_registered"), &second);
    }
    // The end of the block destroyed the second registration, which took itself out and left the
    // first to be found again. An id that nobody registered gives a null pointer.
    EXPECT_EQ(Gamecore::PuzzleDescBase::find("twice_registered"), &first);
    EXPECT_EQ(Gamecore::PuzzleDescBase::find("never_registered"), nullptr);
}
}
