// The combination lock's settings, its drums' numbers, its hint and its record.
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21.h"
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21_drum.h"

#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tests/minigame_fixture.h"
#include "game/src/gamecore/variable_val.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace CombinationLockModelTests
{
using Gamecore::Puzzles::CombinationLock::Config;
using Gamecore::Puzzles::CombinationLock::Model;
namespace Drum = Gamecore::Puzzles::CombinationLock::Drum;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Digits = std::vector<std::uint32_t>;
using Strings = std::vector<std::string>;

// The same path that Config falls back on when it is given none.
const std::string path = "/minigames/pz21_music_box/config.xml";

std::string rotate(unsigned disc, unsigned start, unsigned final)
{
    return "<rotate disc='" + std::to_string(disc) + "' start='" + std::to_string(start) + "' final='" +
           std::to_string(final) + "'/>";
}

// Drum 0 has to go from 1 to 2 and drum 2 from 5 to 9, while drums 1 and 3 start on their final
// digits. The digits expected throughout these tests follow from this.
const std::string fourDrums = rotate(0, 1, 2) + rotate(1, 0, 0) + rotate(2, 5, 9) + rotate(3, 3, 3);

// Writes the dependences element even when it is empty, because a file without one is rejected.
std::string lockFile(const std::string& rotations, const std::string& dependences = "")
{
    return "<config>" + GamecoreTest::commonConfigElements() + "<rotations>" + rotations + "</rotations><dependences>" +
           dependences + "</dependences></config>";
}

class CombinationLockModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }

    static Digits digits(const Model& model)
    {
        Digits all;
        // Goes by the model's own count and not by 4, so a wrong number of drums also fails the
        // comparison.
        for (std::uint32_t disc = 0; disc < model.getNumDiscs(); ++disc)
            all.push_back(model.getDigit(disc));
        return all;
    }
};

TEST_F(CombinationLockModelTest, StartsOnTheStartDigitsAndOpensOnTheFinalOnes)
{
    const auto model = load(lockFile(fourDrums, "<disc id='2'><dependence id='0' multiplier='-1'/></disc>"));
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(digits(*model), (Digits{1, 0, 5, 3}));
    EXPECT_FALSE(model->isSolved());
    ASSERT_EQ(model->getConfig().getDependences().at(2).size(), 1u);
    // The sign must survive the reading, since a negative multiplier rolls the follower the other
    // way.
    EXPECT_EQ(model->getConfig().getDependences().at(2)[0].multiplier_, -1.0f);
    model->skip();
    EXPECT_EQ(digits(*model), (Digits{2, 0, 9, 3}));
    EXPECT_TRUE(model->isSolved());
    // Puts the start digits back, so that the final ones seen next come from finish and not from
    // the earlier skip.
    model->reset();
    model->finish();
    EXPECT_EQ(digits(*model), (Digits{2, 0, 9, 3}));
}

// hasClue needs the variable both to exist and to be true, so unset, false and removed all count
// as no clue.
TEST_F(CombinationLockModelTest, TheClueCountsOnlyOnceFoundAndTheSkipIsOfferedEitherWay)
{
    const auto model = load(lockFile(fourDrums));
    EXPECT_FALSE(model->hasClue());
    EXPECT_TRUE(model->isSkipAllowed());
    game_->model.setVariable(Model::clueVariable, Gamecore::VariableVal(false));
    EXPECT_FALSE(model->hasClue());
    game_->model.setVariable(Model::clueVariable, Gamecore::VariableVal(true));
    EXPECT_TRUE(model->hasClue());
    EXPECT_TRUE(model->isSkipAllowed());
    game_->model.removeVariable(Model::clueVariable);
    EXPECT_FALSE(model->hasClue());
}

TEST_F(CombinationLockModelTest, TheHintPicksTheWrongDrumThatRollsTheMostOthers)
{
    // Disc 1 rolls one other drum and discs 2 and 3 two each; disc 0 has no list and counts as
    // rolling none.
    const std::string dependences =
        "<disc id='1'><dependence id='0' multiplier='1'/></disc>"
        "<disc id='2'><dependence id='0' multiplier='1'/><dependence id='3' multiplier='1'/>"
        "</disc><disc id='3'><dependence id='1' multiplier='1'/>"
        "<dependence id='2' multiplier='1'/></disc>";
    // The final digits are 2, 0, 9 and 3. In the first row discs 0, 2 and 3 are wrong: 2 beats 0
    // with two followers to none, and 3 only equals it. In the fourth only disc 1 is wrong, so its
    // single follower is enough against the longer lists of drums that are right.
    const struct
    {
        const char* name;
        Digits digits;
        std::optional<std::uint32_t> hint;
    } cases[] = {
        {"the longest list among the wrong ones", {1, 0, 5, 4}, 2u},
        {"a tie goes to the lower disc", {2, 0, 5, 4}, 2u},
        {"only a drum without a list is wrong", {1, 0, 9, 3}, 0u},
        {"right drums are passed over", {2, 1, 9, 3}, 1u},
        {"the lock is open", {2, 0, 9, 3}, std::nullopt},
    };
    const auto model = load(lockFile(fourDrums, dependences));
    for (const auto& c : cases)
    {
        // Every digit is set again for each row, so one model can serve them all.
        for (std::uint32_t disc = 0; disc < 4; ++disc)
            model->setDigit(disc, c.digits[disc]);
        EXPECT_EQ(model->findHintDisc(), c.hint) << c.name;
    }
}

TEST_F(CombinationLockModelTest, FilesOutsideTheFourDrumsAreRejected)
{
    // The message is the text the log must contain. The last two rows lack an attribute or a whole
    // element, for which Config logs no text of its own, so they look for the exception's name.
    const struct
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"three entries", lockFile(rotate(0, 1, 2) + rotate(1, 0, 0) + rotate(2, 5, 9)), "3 rotate entries"},
        {"five entries", lockFile(fourDrums + rotate(4, 1, 1)), "the lock has discs 0 to 3"},
        {"entries out of order", lockFile(rotate(1, 1, 2) + rotate(0, 0, 0) + rotate(2, 5, 9) + rotate(3, 3, 3)),
         "entry 0 names disc 1"},
        {"a follower above 3", lockFile(fourDrums, "<disc id='0'><dependence id='4' multiplier='1'/></disc>"),
         "disc 4 does not exist"},
        {"a final digit of 10", lockFile(rotate(0, 1, 10) + rotate(1, 0, 0) + rotate(2, 5, 9) + rotate(3, 3, 3)),
         "\"final\" is 10, not a digit"},
        {"no start digit", lockFile("<rotate disc='0' final='1'/>"), "TiXmlExt::AttributeException caught"},
        {"no dependences",
         "<config>" + GamecoreTest::commonConfigElements() + "<rotations>" + fourDrums + "</rotations></config>",
         "TiXmlExt::ElementException caught"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A good file is loaded first, so the empty lists checked below are the work of the
        // rejected one.
        const auto model = load(lockFile(fourDrums));
        // 7 is neither the start digit of drum 2 nor its final one, so a reset or a skip during
        // the reload would show.
        model->setDigit(2, 7);
        folder_.write(path, c.text);
        // Drops earlier lines, so the message found must come from this reload.
        log_.clear();
        model->getConfig().resourceChanged(path);
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        EXPECT_TRUE(log_.contains("caught"));
        EXPECT_TRUE(model->getConfig().getRotations().empty());
        EXPECT_TRUE(model->getConfig().getDependences().empty());
        // The digits still fit: they stay, and without final digits the lock is open.
        EXPECT_EQ(digits(*model), (Digits{1, 0, 7, 3}));
        // With no rotations there is nothing to compare the digits with, so no drum is wrong and
        // no hint is left to give.
        EXPECT_TRUE(model->isSolved());
        EXPECT_EQ(model->findHintDisc(), std::nullopt);
    }
}

TEST_F(CombinationLockModelTest, TheRecordKeepsTheDigitsAndAnUnfittingOneIsReset)
{
    const auto saved = load(lockFile(fourDrums));
    // Drum 3 starts on 3 in a new model, so an 8 after loading can only have come from the record.
    saved->setDigit(3, 8);
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // A new model for each archive form, so the second form can't pass on what the first one
        // loaded.
        const auto loaded = load(lockFile(fourDrums));
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(digits(*loaded), (Digits{1, 0, 5, 8}));
    }
    const struct
    {
        const char* name;
        Digits digits;
    } unfitting[] = {{"three digits", {1, 2, 3}}, {"five digits", {1, 2, 3, 4, 5}}, {"a digit of 10", {1, 10, 3, 4}}};
    for (const auto& c : unfitting)
    {
        SCOPED_TRACE(c.name);
        // A copy, because the row is const while the container call takes a list it could also
        // load into.
        Digits list = c.digits;
        // Writes a record by hand in the model's layout: four leading values and then the digits.
        // Their order and types must match what the model reads, or the digits would be read from
        // the wrong place.
        SerializeTest::FunctionSerializable record([&](SerializeArchive& arc) {
            bool finished = false;
            std::uint32_t reserved = 0;
            float skipProgress = 0.0f;
            float idle = 1.0f;
            arc % finished % reserved % skipProgress % idle;
            serializePlainContainer(arc, list);
        });
        const auto loaded = load(lockFile(fourDrums));
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(record);
        stored.load(*loaded);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        // The whole record's digits are dropped for the start digits; the ones that would have
        // been valid are not kept.
        EXPECT_EQ(digits(*loaded), (Digits{1, 0, 5, 3}));
    }
}

TEST(CombinationLockDrum, RollsWithinOneTurnAndShowsTheRoundedDigit)
{
    // Rows cover both ends of the turn. 0.25 - 0.75 = -0.5 becomes 9.5; 2 - 12 = -10 leaves a
    // remainder of 0, which becomes 10; 2 + 23 = 25 leaves 5. For rounding, 3.49 shows 3 and 3.5
    // shows 4, while 0.4, 9.5 and 10 all show 0.
    const struct
    {
        float number;
        float delta;
        float rolled;
        std::uint32_t digit;
    } cases[] = {
        {3.0f, 1.0f, 4.0f, 4},    {3.0f, 0.5f, 3.5f, 4},    {3.0f, 0.49f, 3.49f, 3}, {9.0f, 1.0f, 10.0f, 0},
        {9.0f, 0.5f, 9.5f, 0},    {10.0f, 0.25f, 0.25f, 0}, {0.5f, -1.0f, 9.5f, 0},  {1.0f, -1.0f, 10.0f, 0},
        {0.25f, -0.75f, 9.5f, 0}, {2.0f, -12.0f, 10.0f, 0}, {2.0f, 23.0f, 5.0f, 5},  {1.0f, -0.6f, 0.4f, 0},
    };
    for (const auto& c : cases)
    {
        const float rolled = Drum::roll(c.number, c.delta);
        // Values such as 0.49 and 0.6 have no exact binary form, so the sums are compared with a
        // tolerance.
        EXPECT_NEAR(rolled, c.rolled, 1e-5f) << c.number << " by " << c.delta;
        EXPECT_EQ(Drum::digitOf(rolled), c.digit) << c.number << " by " << c.delta;
    }
}

TEST(CombinationLockDrum, SettlesOnTheNearestDigitAtOneDigitASecond)
{
    // At a quarter second a frame, 3.25 loses its fraction in one step. 3.5 goes up through 3.75
    // to 4, and 9.5 ends on 10 and not on 0, because a fraction of exactly 1 is not wrapped.
    const struct
    {
        float number;
        std::vector<float> frames;
    } cases[] = {
        {3.25f, {3.0f, 3.0f}}, {3.5f, {3.75f, 4.0f}}, {9.5f, {9.75f, 10.0f, 10.0f}}, {10.0f, {10.0f}}, {6.0f, {6.0f}},
    };
    for (const auto& c : cases)
    {
        float number = c.number;
        for (float expected : c.frames)
        {
            // Each result is the next frame's input, so a repeated whole number in a row checks
            // that a settled drum stays put.
            number = Drum::settle(number, 0.25f);
            EXPECT_FLOAT_EQ(number, expected) << "from " << c.number;
        }
    }
}
}

namespace CombinationLockModelTests
{
// The laboratory's lock opens by rolling drums 0, 2 and 3 five digits on, as
// the tour does; drum 1 follows drum 0 round to its 0.
TEST_F(CombinationLockModelTest, TheLaboratoryLockReadsWithoutAnErrorAndOpensOnItsCode)
{
    // Reads the real sample file instead of a built one, so a change to that data can fail this
    // test.
    std::ifstream file(ORB_SAMPLE_DATA_DIR "/minigames/pz21_combination_lock/config.xml");
    const auto model = load(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(model->findHintDisc(), 0u);
    // The rolls need floating-point positions, while the model stores only digits, so they are
    // worked out here beside it.
    std::vector<float> numbers;
    for (std::uint32_t disc = 0; disc < 4; ++disc)
        numbers.push_back(float(model->getDigit(disc)));
    for (std::uint32_t disc : {0u, 2u, 3u})
    {
        // Each drum rolls its five digits in one go, where a drag would bring many small steps.
        // Since a roll only adds within one turn, the order of the three drums does not matter.
        numbers[disc] = Drum::roll(numbers[disc], 5.0f);
        Gamecore::Puzzles::Discs::carryTurn(
            model->getConfig().getDependences(), disc, 5.0f,
            [&](std::uint32_t follower, float digits) { numbers[follower] = Drum::roll(numbers[follower], digits); });
    }
    // Written back once all rolls are done, because a later drum may still move one that was
    // rolled earlier.
    for (std::uint32_t disc = 0; disc < 4; ++disc)
        model->setDigit(disc, Drum::digitOf(numbers[disc]));
    EXPECT_EQ(digits(*model), (Digits{7, 0, 4, 1}));
    EXPECT_TRUE(model->isSolved());
}
}
