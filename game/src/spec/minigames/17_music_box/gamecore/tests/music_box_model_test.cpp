// The music box's flag and record, the judging of the notes played back and
// the box's playing of the tune stepped with fixed frames.
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17.h"
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17_tune.h"

#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace MusicBoxModelTests
{
using namespace Gamecore::Puzzles::MusicBox;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

const std::string path = "/minigames/pz17_music_box/config.xml";
const std::string box = "<config>" + GamecoreTest::commonConfigElements() + "</config>";

class MusicBoxModelTest : public GamecoreTest::MinigameTest
{
};

TEST_F(MusicBoxModelTest, TheFlagIsSetBySkippingAndKeptInTheRecord)
{
    const auto saved = loadMinigame<Model>(path, box);
    EXPECT_EQ(errors(), Strings{});
    EXPECT_FALSE(saved->isSolved());
    saved->skip();
    EXPECT_TRUE(saved->isSolved());
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto loaded = loadMinigame<Model>(path, box);
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_TRUE(loaded->isSolved());
    }
    saved->reset();
    EXPECT_FALSE(saved->isSolved());
}

// Only the base part is read: a broken one is caught, extra elements are ignored.
TEST_F(MusicBoxModelTest, OnlyTheCommonPartIsRead)
{
    const auto extra =
        loadMinigame<Model>(path, "<config>" + GamecoreTest::commonConfigElements() + "<tune notes='1 2 3'/></config>");
    EXPECT_EQ(errors(), Strings{});
    const auto broken = loadMinigame<Model>(path, "<config><skip allow_after_seconds='1'/></config>");
    EXPECT_TRUE(log_.contains("caught"));
    EXPECT_FALSE(broken->isSolved());

    // A reload that fails leaves the flag: nothing of it depends on the file.
    extra->skip();
    extra->getConfig().loadConfigFromText("<config/>", path, true);
    EXPECT_TRUE(extra->isSolved());
}

TEST(MusicBoxNotes, AreJudgedAgainstTheTune)
{
    using J = PlayedNotes::Judgement;
    const struct
    {
        const char* name;
        std::vector<unsigned> keys;
        std::vector<J> judged;
    } cases[] = {
        {"the tune",
         {0, 11, 9, 5, 7, 4},
         {J::RightSoFar, J::RightSoFar, J::RightSoFar, J::RightSoFar, J::RightSoFar, J::Complete}},
        {"a wrong first note", {1}, {J::Wrong}},
        {"a wrong third note", {0, 11, 8}, {J::RightSoFar, J::RightSoFar, J::Wrong}},
        {"a wrong note starts again", {0, 3, 0, 11}, {J::RightSoFar, J::Wrong, J::RightSoFar, J::RightSoFar}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayedNotes notes;
        std::vector<J> judged;
        for (unsigned key : c.keys)
            judged.push_back(notes.add(key));
        EXPECT_EQ(judged, c.judged);
    }
    PlayedNotes notes;
    EXPECT_EQ(notes.next(), 0u);
    notes.add(0);
    EXPECT_EQ(notes.next(), 11u);
    notes.add(2);
    EXPECT_EQ(notes.next(), 0u) << "after a wrong note the tune starts again";
    for (unsigned key : tune)
        notes.add(key);
    EXPECT_EQ(notes.next(), std::nullopt);
}

// At eight frames a second (exact in binary): the wait runs out below 0 in
// the ninth frame, the first note comes in the next, then one every nine
// frames (more than a second each), and the player's turn nine after the last.
TEST(MusicBoxTune, PlaysOneNoteASecondAfterAWait)
{
    TunePlayback playback;
    std::vector<std::pair<int, unsigned>> notes;
    int doneAt = -1;
    for (int frame = 1; frame <= 120 && doneAt < 0; ++frame)
    {
        const TunePlayback::Step step = playback.update(0.125f);
        if (step.note)
            notes.emplace_back(frame, *step.note);
        if (step.done)
            doneAt = frame;
    }
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0].second, 0u);
    EXPECT_EQ(notes[5].second, 4u);
    EXPECT_EQ(notes[0].first, 10);
    for (std::size_t i = 1; i < notes.size(); ++i)
        EXPECT_EQ(notes[i].first - notes[i - 1].first, 9) << i;
    EXPECT_EQ(doneAt, notes[5].first + 9);
}
}
