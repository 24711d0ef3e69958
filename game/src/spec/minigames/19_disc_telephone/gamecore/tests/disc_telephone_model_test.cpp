// The telephone's settings, the dialling of its word letter by letter, the
// judging of the word and the hint, the disc's turn and return, and its record.
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19.h"
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19_disc.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace DiscTelephoneModelTests
{
using namespace Gamecore::Puzzles::DiscTelephone;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

const std::string path = "/minigames/pz19_disc_telephone/config.xml";

// The values go into the XML unescaped, so a test must not pass quotes or markup characters in
// them.
std::string slot(const char* mask, const char* chars, const char* angle = "90")
{
    return std::string("<slot mask='") + mask + "' max_angle_degrees='" + angle + "' chars='" + chars + "'/>";
}

// A complete file around the given slots. The keyword and speed defaults are valid, so a test that
// changes one argument breaks only that part.
std::string telephone(const std::string& slots, const char* keyword = "hello", const char* speed = "200")
{
    return "<config>" + GamecoreTest::commonConfigElements() + "<slots>" + slots +
           "</slots><back_rotation_speed deg_per_sec='" + speed + "'/><keyword value='" + keyword + "'/></config>";
}

// Slot 0 "abc", 1 "ghi", 2 "def", 3 nothing, 4 "jkl", 5 "mno".
const std::string sixSlots = telephone(slot("m0", "abc", "30") + slot("m1", "ghi", "60") + slot("m2", "def") +
                                       slot("m3", "") + slot("m4", "jkl") + slot("m5", "mno", "300"));

// Each dot stands for a position not yet dialled. A NUL typed into a literal would end it when it
// is turned into a string, so the NULs are put in afterwards; "a...." becomes 'a' and four NULs,
// which is not equal to "a".
std::string text(const std::string& chars)
{
    std::string padded = chars;
    for (char& c : padded)
        if (c == '.')
            c = '\0';
    return padded;
}

// Loads telephones from XML text written in the test and dials them by lists of slots, so that a
// case is one row of slot numbers.
class DiscTelephoneModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& content = sixSlots) { return loadMinigame<Model>(path, content); }

    // Ignores what dialSlot returns, since a slot without characters answers false and is still a
    // valid step of a sequence.
    static void dial(Model& model, const std::vector<std::uint32_t>& slots)
    {
        for (std::uint32_t s : slots)
            model.dialSlot(s);
    }
};

TEST_F(DiscTelephoneModelTest, ReadsItsSlotsSpeedAndKeyword)
{
    const auto model = load();
    // Checked before the values, so that a mistake in the sample XML shows as its logged error.
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getNumSlots(), 6u);
    EXPECT_STREQ(config.getSlotMaskName(1), "m1");
    EXPECT_EQ(config.getSlotChars(2), "def");
    EXPECT_EQ(config.getSlotChars(3), "");
    EXPECT_FLOAT_EQ(config.getSlotMaxAngleDeg(5), 300.0f);
    EXPECT_FLOAT_EQ(config.getBackRotationSpeed(), 200.0f);
    EXPECT_EQ(config.getKeyword(), "hello");
    // The registration reads the file a section names.
    const auto created = Gamecore::PuzzleDescBase::find("disc_telephone")->createModel(game_->model, path);
    // createModel is declared for puzzles in general; the cast proves that the name is registered
    // for this model type.
    ASSERT_NE(dynamic_cast<const Model*>(created.get()), nullptr);

    // Past the slots the getters log the check and answer an empty slot.
    EXPECT_STREQ(config.getSlotMaskName(6), "");
    EXPECT_TRUE(log_.contains("slotIndex < slots_.size()"));
}

// A broken file stops at its first error and leaves no slot and the default word.
TEST_F(DiscTelephoneModelTest, ADamagedFileLeavesNoSlots)
{
    // The broken parts lie at different depths of the reading. In "a slot without chars" the first
    // slot is already stored when the second one throws, so finding no slots afterwards shows that
    // a half-read list is emptied.
    const struct
    {
        const char* name;
        std::string text;
        const char* logged;
    } cases[] = {
        {"no slots", "<config>" + GamecoreTest::commonConfigElements() + "<keyword value='hello'/></config>",
         "TiXmlExt::ElementException caught"},
        {"an empty slot list", telephone(""), "TiXmlExt::ElementException caught"},
        {"a slot without chars", telephone(slot("m0", "abc") + "<slot mask='m1' max_angle_degrees='3'/>"),
         "TiXmlExt::AttributeException caught"},
        {"an angle that is no number", telephone(slot("m0", "abc", "far")), "caught"},
        {"no speed",
         "<config>" + GamecoreTest::commonConfigElements() + "<slots>" + slot("m0", "a") +
             "</slots><keyword value='hello'/></config>",
         "TiXmlExt::ElementException caught"},
        {"a short keyword", telephone(slot("m0", "abc"), "abc"), "keyword \"abc\" has 3 characters, not 5"},
        {"a long keyword", telephone(slot("m0", "abc"), "abcdef"), "keyword \"abcdef\" has 6 characters, not 5"},
        {"an empty keyword", telephone(slot("m0", "abc"), ""), "has 0 characters"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log is shared by the cases; without clearing it an earlier case's message could
        // satisfy this one.
        log_.clear();
        const auto model = load(c.text);
        EXPECT_TRUE(log_.contains(c.logged)) << ::testing::PrintToString(log_.lines());
        EXPECT_EQ(model->getConfig().getNumSlots(), 0u);
        EXPECT_EQ(model->getConfig().getKeyword(), "abcde");
        EXPECT_EQ(model->getConfig().getBackRotationSpeed(), 1.0f);
        // The dialled text is empty and the default word is not, so a telephone that failed to
        // load does not count as solved.
        EXPECT_FALSE(model->isSolved());
        // The search asks for the slot holding 'a', but the loop over no slots finds nothing.
        EXPECT_EQ(model->findHint(), HintTarget{});
    }
}

TEST_F(DiscTelephoneModelTest, TheOperationsOnTheDialledText)
{
    const auto model = load();
    EXPECT_EQ(model->getDialledText(), "");
    EXPECT_FALSE(model->isSolved());

    // A write in the middle pads both sides: the text gets the keyword's five positions at once,
    // whatever the cursor is.
    model->setDialledChar('x', 2);
    EXPECT_EQ(model->getDialledText(), text("..x.."));
    EXPECT_FALSE(model->isSolved());

    // With no current slot, or one without characters, the index is taken as it is.
    model->setLetterIndex(3);
    EXPECT_EQ(model->getLetterIndex(), 3u);
    // Slot 3 has no characters, so there is no length to wrap at and 3 stays 3.
    model->setCurrentSlot(3);
    model->setLetterIndex(3);
    EXPECT_EQ(model->getLetterIndex(), 3u);
    // Slot 0 holds "abc": index 3 is one past the end and wraps to 0, while 2 is the last valid
    // index and stays.
    model->setCurrentSlot(0);
    model->setLetterIndex(3);
    EXPECT_EQ(model->getLetterIndex(), 0u);
    model->setLetterIndex(2);
    EXPECT_EQ(model->getLetterIndex(), 2u);

    // Two calls more than the word needs: the cursor goes 1, 2, 3, 4 and then stays, because a
    // further step would leave the five positions.
    for (int i = 0; i < 6; ++i)
        model->advanceCursor();
    EXPECT_EQ(model->getCursor(), 4u);

    // Skipping writes only the text. The cursor, letter index and slot keep what the lines above
    // set, which is why the hint checks for a solved word before it looks at them.
    model->skip();
    EXPECT_TRUE(model->isSolved());
    EXPECT_EQ(model->getCursor(), 4u);
    EXPECT_EQ(model->getLetterIndex(), 2u);
    EXPECT_EQ(model->getCurrentSlot(), 0u);

    model->reset();
    EXPECT_EQ(model->getDialledText(), "");
    EXPECT_EQ(model->getCursor(), 0u);
    EXPECT_EQ(model->getLetterIndex(), 0u);
    EXPECT_EQ(model->getCurrentSlot(), std::nullopt);
}

// Dialling a slot again steps through its characters in place; another slot
// moves on; a slot without characters only moves on.
TEST_F(DiscTelephoneModelTest, DialSequencesStepAndMoveOn)
{
    // The slots are dialled in order on a new telephone. After {3} the text is empty rather than
    // five NULs, as nothing was written. In {3, 3, 0} the index has reached 1 on the empty slot,
    // but changing to slot 0 starts it at 0 again and gives 'a'. On the last position another slot
    // replaces the letter: {0, 2, 0, 2, 0, 2} ends in 'd' where 'a' stood. The word "hello" needs
    // slot 3 between its two l's, since dialling slot 4 once more would wrap from 'l' to 'j' in
    // place.
    const struct
    {
        std::vector<std::uint32_t> slots;
        const char* shown;
        std::uint32_t cursor;
    } cases[] = {
        {{0}, "a....", 0},
        {{0, 0}, "b....", 0},
        {{0, 0, 0}, "c....", 0},
        {{0, 0, 0, 0}, "a....", 0},
        {{0, 2}, "ad...", 1},
        {{0, 3, 0}, "aa...", 1},
        {{3}, "", 0},
        {{3, 3, 0}, "a....", 0},
        {{3, 0}, "a....", 0},
        {{0, 3, 3, 2}, "ad...", 1},
        {{0, 2, 0, 2, 0}, "adada", 4},
        {{0, 2, 0, 2, 0, 2}, "adadd", 4},
        {{0, 2, 0, 2, 0, 2, 1, 1}, "adadh", 4},
        {{1, 1, 2, 2, 4, 4, 4, 3, 4, 4, 4, 5, 5, 5}, "hello", 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.slots));
        // A new model for each row, because dialling carries on from the slot and cursor left
        // before.
        const auto model = load();
        dial(*model, c.slots);
        // Compares the NULs as well, so a letter written to a wrong position shows even if the
        // visible letters agree.
        EXPECT_EQ(model->getDialledText(), text(c.shown));
        EXPECT_EQ(model->getCursor(), c.cursor);
        // The slot is recorded even when it has no characters; the next dialling needs it to know
        // that the cursor has already moved on.
        EXPECT_EQ(model->getCurrentSlot(), c.slots.back());
    }
    const auto model = load();
    EXPECT_TRUE(model->dialSlot(0));
    EXPECT_FALSE(model->dialSlot(3)) << "a slot without characters writes nothing";
}

TEST_F(DiscTelephoneModelTest, TheWordIsJudgedOnItsLastPosition)
{
    // Wrong and solved are separate answers, and both are false while the word can still come
    // right. {0, 2} gives "ad", which already differs from "hello", but the judging waits for the
    // fifth position. Ending on slot 5 at 'm' is not wrong, since two more steps reach 'o'; ending
    // on slot 0 is, since "abc" has no 'o'. The last four rows end on a correct 'o' and fail on an
    // earlier letter: "helko", "heklo", "hfllo" and "gello".
    const struct
    {
        const char* name;
        std::vector<std::uint32_t> slots;
        bool wrong;
        bool solved;
    } cases[] = {
        {"before the last position", {0, 2}, false, false},
        {"the right word", {1, 1, 2, 2, 4, 4, 4, 3, 4, 4, 4, 5, 5, 5}, false, true},
        {"the right last slot, not yet its character", {1, 1, 2, 2, 4, 4, 4, 3, 4, 4, 4, 5}, false, false},
        {"the last character on a slot without it", {1, 1, 2, 2, 4, 4, 4, 3, 4, 4, 4, 0}, true, false},
        {"a wrong fourth character", {1, 1, 2, 2, 4, 4, 4, 3, 4, 4, 5, 5, 5}, true, false},
        {"a wrong third character", {1, 1, 2, 2, 4, 4, 3, 4, 4, 4, 5, 5, 5}, true, false},
        {"a wrong second character", {1, 1, 2, 2, 2, 4, 4, 4, 3, 4, 4, 4, 5, 5, 5}, true, false},
        {"a wrong first character", {1, 2, 2, 4, 4, 4, 3, 4, 4, 4, 5, 5, 5}, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load();
        dial(*model, c.slots);
        EXPECT_EQ(model->isWrongCombination(), c.wrong);
        EXPECT_EQ(model->isSolved(), c.solved);
    }
}

TEST_F(DiscTelephoneModelTest, TheHintShowsTheNextSlotOrTheHook)
{
    // An unsigned is the slot to dial and HangUp the hook. {1} has written 'g', so slot 1 is named
    // again to step on to 'h'. {0} cannot reach 'h' in place and has to hang up. After {1, 1, 3}
    // the cursor is at 1 and the 'h' before it is right, so slot 2 is named for 'e'; after {1, 3}
    // that letter is 'g', so the hook comes first.
    const struct
    {
        const char* name;
        std::vector<std::uint32_t> slots;
        HintTarget hint;
    } cases[] = {
        {"nothing dialled", {}, 1u},
        {"a right letter: the next one's slot", {1, 1}, 2u},
        {"the right slot, not yet its letter", {1}, 1u},
        {"a slot without the letter", {0}, HangUp{}},
        {"after a slot without characters, a right word so far", {1, 1, 3}, 2u},
        {"after a slot without characters, a wrong letter", {1, 3}, HangUp{}},
        {"a right word to its last letter's slot", {1, 1, 2, 2, 4, 4, 4, 3, 4, 4, 4, 5}, 5u},
        // Mended: the cursor is 0, nothing stands before it.
        {"a slot without characters first", {3}, 1u},
        {"the word dialled", {1, 1, 2, 2, 4, 4, 4, 3, 4, 4, 4, 5, 5, 5}, HintTarget{}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load();
        dial(*model, c.slots);
        // Compares the kind of hint as well as its value: slot 0, HangUp and no hint are three
        // different answers.
        EXPECT_EQ(model->findHint(), c.hint);
    }
}

// The records the search cannot read give no hint rather than an undefined slot.
TEST_F(DiscTelephoneModelTest, TheHintGivesUpWhereTheRecordSaysNothing)
{
    // Skipping sets no slot; the solved word alone ends the search.
    const auto skipped = load();
    skipped->skip();
    EXPECT_EQ(skipped->findHint(), HintTarget{}) << "solved";

    // Writing directly, without dialSlot, gives a text that no slot accounts for, so the search
    // cannot tell whether stepping on would help.
    const auto noSlot = load();
    noSlot->setDialledChar('h', 0);
    EXPECT_EQ(noSlot->findHint(), HintTarget{}) << "text but no slot dialled";

    // With the cursor at 0 there is no letter before it to judge, so the search stops instead of
    // reading position -1.
    const auto startsEmpty = load();
    startsEmpty->setDialledChar('h', 0);
    startsEmpty->setCurrentSlot(3);
    EXPECT_EQ(startsEmpty->findHint(), HintTarget{}) << "cursor 0 on a slot without characters";

    // The file itself is valid: nothing requires the slots to cover the keyword, so the search for
    // 'h' has to cope with finding none.
    const auto noLetter = load(telephone(slot("m0", "abc") + slot("m1", "xyz")));
    EXPECT_EQ(noLetter->findHint(), HintTarget{}) << "no slot holds the letter";
}

TEST_F(DiscTelephoneModelTest, TheRecordKeepsTheDialling)
{
    const auto saved = load();
    // Two steps on slot 1 give 'h', two on slot 2 give 'e'. That leaves cursor 1, letter index 1
    // and slot 2, so three of the four stored fields differ from a new model's and a field left
    // out would show.
    dial(*saved, {1, 1, 2, 2});
    const auto loaded = load();
    // This half-dialled record is stored in binary only, because its text holds NULs.
    StoredArchive stored(ArchiveForm::Binary);
    stored.save(*saved);
    stored.load(*loaded);
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(loaded->getDialledText(), text("he..."));
    EXPECT_EQ(loaded->getCursor(), 1u);
    EXPECT_EQ(loaded->getLetterIndex(), 1u);
    EXPECT_EQ(loaded->getCurrentSlot(), 2u);

    // The text form holds a whole word; the positions not yet dialled are no text.
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // Goes on from "he", in the first round from the lines above and in the second from the
        // end of the loop body.
        dial(*saved, {4, 4, 4, 3, 4, 4, 4, 5, 5, 5});
        ASSERT_TRUE(saved->isSolved());
        StoredArchive whole(form);
        whole.save(*saved);
        whole.load(*loaded);
        EXPECT_TRUE(loaded->isSolved());
        EXPECT_EQ(loaded->getCurrentSlot(), 5u);

        // No slot dialled: only the flag is written, and read back as none.
        const auto bare = load();
        // The loaded model still holds the whole word here, so reading the empty record must
        // overwrite the text and remove the slot, not just leave them alone.
        StoredArchive empty(form);
        empty.save(*bare);
        empty.load(*loaded);
        EXPECT_EQ(loaded->getDialledText(), "");
        EXPECT_EQ(loaded->getCurrentSlot(), std::nullopt);
        // Brings the saved model back to "he" so that the next form can finish the word with the
        // same slots.
        saved->clearDialling();
        dial(*saved, {1, 1, 2, 2});
    }
}

// An edited record, or one saved under other slots, starts the dialling afresh.
TEST_F(DiscTelephoneModelTest, ARecordThatDoesNotFitIsReset)
{
    // The values sit just outside the limits for a five-letter word and six slots: a cursor of 5
    // where 4 is the last position, slot 6 where 5 is the last, and letter index 3 on slot 5,
    // whose "mno" ends at index 2.
    const struct
    {
        const char* name;
        std::string text;
        std::uint32_t cursor;
        std::uint32_t letter;
        std::optional<std::uint32_t> slot;
    } cases[] = {
        {"a text longer than the word", "helloo", 4, 0, 5}, {"a text shorter than the word", "hell", 3, 0, 4},
        {"a cursor past the word", "hello", 5, 0, 5},       {"a slot past the slots", "h", 0, 0, 6},
        {"a letter past the slot's", "hello", 4, 3, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Writes a record by hand that dialling could not produce. The first four values stand
        // ahead of the model's own fields, which follow in the order of serializeImpl; a field
        // added or moved there must be changed here too, or the values are read into the wrong
        // places.
        SerializeTest::FunctionSerializable record([&c](SerializeArchive& arc) {
            bool finished = false;
            std::uint32_t reserved = 0;
            float skipProgress = 0.0f;
            float idle = 1.0f;
            // Local copies, because the case is const and the archive's operator serves both
            // reading and writing.
            std::string text = c.text;
            std::uint32_t cursor = c.cursor;
            std::uint32_t letter = c.letter;
            std::optional<std::uint32_t> slot = c.slot;
            arc % finished % reserved % skipProgress % idle % text % cursor % letter;
            serializeOptional(arc, slot);
        });
        const auto model = load();
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(record);
        // Cleared after saving, so the message looked for can only come from the load.
        log_.clear();
        stored.load(*model);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        EXPECT_EQ(model->getDialledText(), "");
        EXPECT_EQ(model->getCurrentSlot(), std::nullopt);
    }
    // A letter index beyond a slot without characters is what dialling it again leaves.
    const auto model = load();
    // The index counts 0, 1, 2, 3 on the empty slot. fitsConfig accepts it because a slot without
    // characters sets no limit, so the record must load without a reset.
    dial(*model, {3, 3, 3, 3});
    StoredArchive stored(ArchiveForm::Binary);
    stored.save(*model);
    log_.clear();
    stored.load(*model);
    EXPECT_FALSE(log_.contains("does not fit"));
    EXPECT_EQ(model->getLetterIndex(), 3u);
}

// A reload that fails empties the slots: a slot dialled no longer fits.
TEST_F(DiscTelephoneModelTest, AFailedReloadResetsADiallingThatNoLongerFits)
{
    const auto model = load();
    dial(*model, {1, 1});
    // The three-letter keyword makes the reload fail, which leaves no slots and the word "abcde".
    // The text 'h' with four NULs would still fit that word's length; it is the current slot 1
    // that no longer exists.
    model->getConfig().loadConfigFromText(telephone(slot("m0", "abc"), "abc"), path, true);
    EXPECT_EQ(model->getConfig().getNumSlots(), 0u);
    EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
    EXPECT_EQ(model->getDialledText(), "");
}

TEST(DiscTelephoneDisc, TurnsOneWayFromRestToTheStop)
{
    const float degree = degreesToRadians;
    // Angles are given in degrees and scaled, so the rows read like the stops. 10 - 20 falls below
    // rest and gives 0; 80 + 20 passes the stop at 90 and is held there.
    const struct
    {
        float angle;
        float step;
        float stopDeg;
        float turned;
    } cases[] = {
        {0.0f, 10 * degree, 90, 10 * degree},
        {10 * degree, 20 * degree, 90, 30 * degree},
        {10 * degree, -20 * degree, 90, 0.0f},
        {0.0f, -1 * degree, 90, 0.0f},
        {80 * degree, 20 * degree, 90, 90 * degree},
        // Mended: a fast drag past a late stop holds the stop instead of
        // snapping the disc back to rest.
        {330 * degree, 170 * degree, 340, 340 * degree},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(turnDisc(c.angle, c.step, c.stopDeg), c.turned)
            << c.angle / degree << " + " << c.step / degree << " to " << c.stopDeg;

    // Accumulated over moves of the cursor.
    float angle = 0.0f;
    // Twelve steps of 10 degrees would make 120; the steps past the stop leave the disc at 90.
    for (int i = 0; i < 12; ++i)
        angle = turnDisc(angle, 10 * degree, 90);
    EXPECT_FLOAT_EQ(angle, 90 * degree);
}

TEST(DiscTelephoneDisc, DialsWithinFiveDegreesOfTheStop)
{
    const float degree = degreesToRadians;
    // The offsets are 0, 4.5, 6, 90 and 3 degrees. None is exactly five, where float rounding
    // would decide the answer. The last one shows that a stop at 0 is reached from rest.
    EXPECT_TRUE(isAtStop(90 * degree, 90));
    EXPECT_TRUE(isAtStop(85.5f * degree, 90));
    EXPECT_FALSE(isAtStop(84 * degree, 90));
    EXPECT_FALSE(isAtStop(0, 90));
    EXPECT_TRUE(isAtStop(3 * degree, 0));
}

// Each step takes the whole time since the return began.
TEST(DiscTelephoneDisc, TheReturnSpeedsUp)
{
    const float degree = degreesToRadians;
    // At 100 degrees a second the three steps take 10, 20 and 30 degrees, because the elapsed time
    // grows to 0.1, 0.2 and 0.3 s: 60 goes to 50, 30 and about 0.
    DiscReturn back(60 * degree);
    EXPECT_TRUE(back.step(0.1f, 100));
    EXPECT_NEAR(back.getAngle(), 50 * degree, 1e-5f);
    EXPECT_TRUE(back.step(0.1f, 100));
    EXPECT_NEAR(back.getAngle(), 30 * degree, 1e-5f);
    EXPECT_TRUE(back.step(0.1f, 100));
    EXPECT_NEAR(back.getAngle(), 0, 1e-5f);
    // Rounding may leave the third step just above or just below rest, so the loop takes a further
    // step if one is needed before the final angle is checked.
    while (back.step(0.1f, 100))
    {
    }
    EXPECT_LE(back.getAngle(), 0.0f);
    EXPECT_GT(back.getAngle(), -60 * degree) << "past rest by one step at most";

    // A disc already at rest reports no step, so a caller looping on the result stops at once.
    DiscReturn atRest(0.0f);
    EXPECT_FALSE(atRest.step(0.1f, 100));
}

TEST(DiscTelephoneDisc, TheRollingVolumeFollowsTheTurn)
{
    const float degree = degreesToRadians;
    RollingVolume volume;
    EXPECT_FLOAT_EQ(volume.update(0.0f, 0.1f), 0.0f);
    // Five degrees over a tenth of a second: a tenth of the volume.
    EXPECT_NEAR(volume.update(5 * degree, 0.1f), 0.1f, 1e-5f);
    // The same angle again is no turn: 0.1 less 0.05 leaves 0.05, and the next 0.1 s would go
    // below zero without the clamp.
    EXPECT_NEAR(volume.update(5 * degree, 0.05f), 0.05f, 1e-5f) << "still: falls by the frame time";
    EXPECT_FLOAT_EQ(volume.update(5 * degree, 0.1f), 0.0f) << "never below silence";
    // From 5 to 100 degrees is 95, more than a quarter turn. The volume stays at 0, but the angle
    // is remembered, so the next update measures from 100.
    EXPECT_FLOAT_EQ(volume.update(100 * degree, 0.1f), 0.0f) << "a jump of more than a quarter turn is no turn";
    // 80 degrees is still under a quarter turn and counts; over a whole second it would give 16
    // times the full volume, which is cut to 1.
    EXPECT_FLOAT_EQ(volume.update(180 * degree, 1.0f), 1.0f) << "full at most";
}

// The laboratory's telephone: ten holes, one of them without letters, and a word they can dial.
TEST_F(DiscTelephoneModelTest, TheSampleTelephoneReadsWithoutAnError)
{
    std::ifstream file(ORB_SAMPLE_DATA_DIR "/minigames/pz19_disc_telephone/config.xml");
    // Reads the whole file as text. A file that cannot be opened gives an empty text, and the
    // checks below then fail.
    const auto model = load(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(errors(), Strings{});
    ASSERT_EQ(model->getConfig().getNumSlots(), 10u);
    int withoutChars = 0;
    for (unsigned s = 0; s < 10; ++s)
        withoutChars += model->getConfig().getSlotChars(s).empty();
    EXPECT_EQ(withoutChars, 1);
    // Plays the telephone by its own hints and stops when one no longer names a slot. This reaches
    // the end only if neighbouring letters of the word lie on different slots, since dialling the
    // same slot again steps in place.
    for (HintTarget hint = model->findHint(); std::holds_alternative<unsigned>(hint); hint = model->findHint())
    {
        model->dialSlot(std::get<unsigned>(hint));
        // The hint moves on only from a right letter and to a slot holding the next one, so the
        // word must never become wrong on the way.
        ASSERT_FALSE(model->isWrongCombination());
        if (model->isSolved())
            break;
    }
    EXPECT_TRUE(model->isSolved());
}
}
