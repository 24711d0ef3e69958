// The simple safe's settings, its combination and its record.
#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"

#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace SimpleSafeModelTests
{
using Gamecore::Puzzles::SimpleSafe::Config;
using Gamecore::Puzzles::SimpleSafe::Model;
using Gamecore::Puzzles::SimpleSafe::RD_CCW;
using Gamecore::Puzzles::SimpleSafe::RD_CW;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

const std::string path = "/minigames/pz18_music_box/config.xml";

// A complete hint block, the default for the texts below; the cases about broken hints pass their
// own in its place.
const std::string hints = "<hints><handle_zero_pos x='40' y='8'/><rotate fade_speed='2' show_time='1.5'/>"
                          "<shot_final_vfx extra_play_time='0.5'/></hints>";

// Wraps the steps in an otherwise complete config, so a case can spoil one part and leave the rest
// valid.
std::string safe(const std::string& steps, const std::string& hintPart = hints)
{
    return "<config>" + GamecoreTest::commonConfigElements() + "<correct_steps>" + steps + "</correct_steps>" +
           hintPart + "</config>";
}

const std::string threeSteps =
    "<rotate dir='cw' value='15'/><rotate dir='ccw' value='40'/><rotate dir='cw' value='5'/>";

class SimpleSafeModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }
};

TEST_F(SimpleSafeModelTest, ReadsItsStepsAndHint)
{
    // The two odd steps follow the three usual ones, at indexes 3 and 4.
    const auto model = load(safe(threeSteps + "<rotate dir='CW' value='70'/><rotate dir='left' value='0'/>"));
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getSteps().size(), 5u);
    EXPECT_EQ(config.getSteps()[0].dir_, RD_CW);
    EXPECT_EQ(config.getSteps()[1].dir_, RD_CCW);
    // Only "cw" exactly is clockwise; a position past 59 is read, and can only be skipped.
    EXPECT_EQ(config.getSteps()[3].dir_, RD_CCW);
    EXPECT_EQ(config.getSteps()[3].value, 70u);
    EXPECT_EQ(config.getSteps()[4].dir_, RD_CCW);
    EXPECT_EQ(config.getHandleZeroPos(), Vector2(40, 8));
    EXPECT_EQ(config.getHintFadeSpeed(), 2.0f);
    EXPECT_EQ(config.getHintShowTime(), 1.5f);
    EXPECT_EQ(config.getExtraPlayTime(), 0.5f);
    EXPECT_FALSE(model->isSolved());
    // With no steps, 0 done equals 0 needed, so the safe is open from the start.
    EXPECT_TRUE(load(safe(""))->isSolved());
}

TEST_F(SimpleSafeModelTest, EachRightTurnDoesAStepAndAWrongOneStartsOver)
{
    const auto model = load(safe(threeSteps));
    // The rows run in order on one model, each starting from the count the row before left.
    // Clockwise 15 and counter-clockwise 40 reach 2, then 6 in place of 5 drops the count to 0.
    // From there 40 fails because it belongs to step 2, and 15 fails for its direction. The last
    // three rows open the safe.
    const struct
    {
        std::uint32_t position;
        Gamecore::Puzzles::SimpleSafe::RotationDir dir;
        bool right;
        std::uint32_t step;
    } turns[] = {
        {15, RD_CW, true, 1},   {40, RD_CCW, true, 2}, {6, RD_CW, false, 0},  {40, RD_CCW, false, 0},
        {15, RD_CCW, false, 0}, {15, RD_CW, true, 1},  {40, RD_CCW, true, 2}, {5, RD_CW, true, 3},
    };
    for (const auto& turn : turns)
    {
        // Asked before the turn is made, because setRotation moves the count that isCurrentStep
        // looks at; both must give the same verdict.
        EXPECT_EQ(model->isCurrentStep(turn.dir, turn.position), turn.right) << turn.position;
        EXPECT_EQ(model->setRotation(turn.position, turn.dir), turn.right) << turn.position;
        EXPECT_EQ(model->getStep(), turn.step) << turn.position;
        // The handle stays where it stopped after a wrong turn too; a failure resets the count
        // alone.
        EXPECT_EQ(model->getRotation(), turn.position);
    }
    EXPECT_TRUE(model->isSolved());
    // Once all the steps are done, a turn that matches none of them still counts as current.
    EXPECT_TRUE(model->isCurrentStep(RD_CCW, 33));
    // An open safe stays open; asking it is a failed check.
    EXPECT_FALSE(model->setRotation(20, RD_CW));
    // The check is logged and the call carries on to return false, with the count left at 3.
    EXPECT_TRUE(log_.hasFailedCheck("step_ < getNumSteps()"));
    EXPECT_TRUE(model->isSolved());

    // Both numbers go back to 0 first, so the 5 expected at the end can only come from finish,
    // which reaches skip through onFinish.
    model->reset();
    EXPECT_EQ(model->getStep(), 0u);
    EXPECT_EQ(model->getRotation(), 0u);
    model->finish();
    EXPECT_TRUE(model->isSolved());
    // Skipped, the handle points at the code's last number, as one solved by hand does.
    EXPECT_EQ(model->getRotation(), 5u);
}

TEST_F(SimpleSafeModelTest, TheRecordKeepsTheHandleAndTheStepsAndAnImpossibleOneIsReset)
{
    const auto saved = load(safe(threeSteps));
    // The count goes 1, 0, 1: the turn to 33 fails step 2 and the last one does step 1 again. The
    // record then holds 15 and 1, both different from a fresh model's zeros, so a load that did
    // nothing would show.
    saved->setRotation(15, RD_CW);
    saved->setRotation(33, RD_CCW);
    saved->setRotation(15, RD_CW);
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto loaded = load(safe(threeSteps));
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(loaded->getRotation(), 15u);
        EXPECT_EQ(loaded->getStep(), 1u);
    }
    const struct
    {
        const char* name;
        std::uint32_t rotation;
        // Each row breaks one half of fitsConfig and keeps the other valid: 60 is one past the
        // last position, and 4 is one more than the three steps.
        std::uint32_t step;
    } unfitting[] = {{"a position past 59", 60, 1}, {"more steps done than there are", 15, 4}};
    for (const auto& c : unfitting)
    {
        SCOPED_TRACE(c.name);
        // The record is written by hand because turns cannot bring a model to step 4 of 3.
        // Rotation and step come last, in the order serializeImpl uses; a change to that order has
        // to be made here as well.
        SerializeTest::FunctionSerializable record([&](SerializeArchive& arc) {
            bool finished = false;
            std::uint32_t reserved = 0;
            float skipProgress = 0.0f;
            float idle = 1.0f;
            std::uint32_t rotation = c.rotation;
            std::uint32_t step = c.step;
            arc % finished % reserved % skipProgress % idle % rotation % step;
        });
        const auto loaded = load(safe(threeSteps));
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(record);
        stored.load(*loaded);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        // One bad number discards both: the valid step 1 or position 15 is dropped along with it.
        EXPECT_EQ(loaded->getRotation(), 0u);
        EXPECT_EQ(loaded->getStep(), 0u);
    }
}

TEST_F(SimpleSafeModelTest, ABrokenFileLeavesASafeWithoutStepsThatIsOpen)
{
    // Each text has one fault. Missing elements and missing or malformed attributes are reported
    // through the exception caught, while a fade speed of 0 is a readable number and gets a
    // message of its own.
    const struct
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no steps", "<config>" + GamecoreTest::commonConfigElements() + hints + "</config>",
         "TiXmlExt::ElementException caught"},
        {"a step without a direction", safe("<rotate value='3'/>"), "TiXmlExt::AttributeException caught"},
        {"a position that is no number", safe("<rotate dir='cw' value='x'/>"), "TiXmlExt::AttributeException caught"},
        {"no hints", safe(threeSteps, ""), "TiXmlExt::ElementException caught"},
        {"no zero point",
         safe(threeSteps, "<hints><rotate fade_speed='2' show_time='1'/><shot_final_vfx "
                          "extra_play_time='0'/></hints>"),
         "TiXmlExt::ElementException caught"},
        {"a fade that never ends",
         safe(threeSteps, "<hints><handle_zero_pos x='1' y='1'/><rotate fade_speed='0' "
                          "show_time='1'/><shot_final_vfx extra_play_time='0'/></hints>"),
         "must be above 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a good file with one step done, so there is a combination and some
        // progress to lose.
        const auto model = load(safe(threeSteps));
        model->setRotation(15, RD_CW);
        folder_.write(path, c.text);
        // Emptied so that the messages found below come from the reload, not from the first load.
        log_.clear();
        model->getConfig().resourceChanged(path);
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        // In the cases with broken hints the three steps were read before the exception, so an
        // empty list shows that a half-read combination is not kept.
        EXPECT_TRUE(model->getConfig().getSteps().empty());
        // The default, neither the 2 of the first file nor the 0 that the last case stores before
        // it throws.
        EXPECT_EQ(model->getConfig().getHintFadeSpeed(), 1.0f);
        // One step done no longer fits a combination of none: the safe starts afresh, open.
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        EXPECT_EQ(model->getStep(), 0u);
        EXPECT_TRUE(model->isSolved());
    }
}

TEST_F(SimpleSafeModelTest, TheAtticSafeReadsWithoutAnError)
{
    // The sample's own file is read from disk and passed on as text, so it goes through the same
    // loading as the texts above.
    std::ifstream file(ORB_SAMPLE_DATA_DIR "/minigames/pz18_simple_safe/config.xml");
    const auto model = load(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(model->getNumSteps(), 3u);
    // A larger number would load without an error, yet turning the handle could not complete that
    // step.
    for (const Config::RotationStep& step : model->getConfig().getSteps())
        EXPECT_LT(step.value, 60u);
    EXPECT_GT(model->getConfig().getSkipSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(model->getConfig().getSkipSpeed(), 1.0f / 6.0f) << "the play-through skips it after 6 s";
}
}
