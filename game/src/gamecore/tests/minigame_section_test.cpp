/*
 * Builds mini-game sections from short xml snippets and checks which configuration each one reads,
 * what a saved section gives back and how one registered game is solved and reset. The fixture
 * writes configurations that differ in their dial value, and a model shows that value as its
 * position, so the position tells which file was read. The save test passes one section's fields
 * through a stored archive into another section and reads a marker after them, which shows whether
 * loading stopped at the right place.
 */
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/puzzle_desc.h"
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/tests/stored_archive.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <physfs.h>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Gamecore::Sections::Minigame;
using GamecoreTest::MinigameTest;
using GamecoreTest::TestPuzzleModel;
using SerializeTest::ArchiveForm;
using Strings = std::vector<std::string>;

namespace
{
// Both descriptions make the same model class, so only the name can tell a save of one from a save
// of the other.
const Gamecore::PuzzleDesc<TestPuzzleModel> testPuzzle("test_puzzle");
// Another mini-game that happens to save the same fields.
const Gamecore::PuzzleDesc<TestPuzzleModel> otherPuzzle("other_puzzle");

// The dial value is what a new model reports as its position: config(8) gives position 8.
std::string config(int dial)
{
    return "<config><scripts><on_enter src='enter.lua'/><on_exit src=''/><on_finish src=''/>"
           "<on_help src=''/></scripts><skip allow_after_seconds='10'/>"
           "<after_solved_idle_time value='1'/><extra_resource_dependencies/>"
           "<dial value='" +
           std::to_string(dial) + "'/></config>";
}

class MinigameSectionTest : public MinigameTest
{
protected:
    MinigameSectionTest()
    {
        // Dial 3 lies in the folders named after the types and dial 8 beside the location, so a
        // position of 3 or 8 shows which was chosen.
        folder_.write("/minigames/test_puzzle/config.xml", config(3));
        folder_.write("/minigames/test_puzzle/enter.lua", "");
        folder_.write("/test/safe/config.xml", config(8));
        folder_.write("/test/safe/enter.lua", "");
        folder_.write("/minigames/other_puzzle/config.xml", config(3));
        folder_.write("/minigames/other_puzzle/enter.lua", "");
    }

    // The document dies on return, so the section outlives the xml it was built from. Relative
    // paths start from the folder of /test/place.loc.
    std::unique_ptr<Minigame> makeSection(const char* xml, const Gamecore::PuzzleDescBase& desc)
    {
        TiXmlDocument document;
        EXPECT_TRUE(TiXmlExt::parseDocument(document, xml));
        return std::make_unique<Minigame>(*document.RootElement(), *game_->location, "safe", "/test/place.loc", desc,
                                          game_->model);
    }

    // The cast is unchecked: it holds for sections made with testPuzzle or otherPuzzle, not for
    // one made with a registered game's description.
    static TestPuzzleModel& modelOf(const Minigame& section)
    {
        return static_cast<TestPuzzleModel&>(section.getModel());
    }
};

TEST_F(MinigameSectionTest, TheConfigChildNamesTheFileRelativeToTheSectionsFile)
{
    // Joined to /test/, the folder of the section's file, safe/config.xml becomes
    // /test/safe/config.xml, whose dial is 8.
    const auto named =
        makeSection("<minigame name='safe' type='test_puzzle'><config src='safe/config.xml'/></minigame>", testPuzzle);
    EXPECT_EQ(named->getModel().getConfig().getFolder(), "/test/safe/");
    EXPECT_EQ(modelOf(*named).position, 8);
    EXPECT_EQ(named->getMinigame(), named.get());
    EXPECT_EQ(named->getExplore(), nullptr);

    // Without a config child the folder follows from the mini-game's name.
    const auto byDefault = makeSection("<minigame name='safe' type='test_puzzle'/>", testPuzzle);
    EXPECT_EQ(byDefault->getModel().getConfig().getFolder(), "/minigames/test_puzzle/");
    EXPECT_EQ(modelOf(*byDefault).position, 3);
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Error), Strings{});

    // A config child without src throws; it does not fall back to the default folder.
    EXPECT_THROW(makeSection("<minigame name='safe' type='test_puzzle'><config/></minigame>", testPuzzle),
                 TiXmlExt::AttributeException);
}

// Saves a played section of test_puzzle and loads it into a fresh section of
// the given mini-game, followed by a marker that must still read back.
void saveAndLoad(ArchiveForm form, Minigame& saved, Minigame& loaded, std::int32_t& marker)
{
    // Written right after the section, so a load that reads too little or too much would not find
    // 77 here.
    std::int32_t written = 77;
    SerializeTest::FunctionSerializable savedFields([&](SerializeArchive& arc) {
        saved.serialize(arc);
        arc % written;
    });
    SerializeTest::FunctionSerializable loadedFields([&](SerializeArchive& arc) {
        loaded.serialize(arc);
        arc % marker;
    });
    SerializeTest::StoredArchive stored(form);
    stored.save(savedFields);
    stored.load(loadedFields);
}

TEST_F(MinigameSectionTest, ASavedModelComesBackOnlyIntoTheSameMinigame)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeSection("<minigame name='safe' type='test_puzzle'/>", testPuzzle);
        saved->setFirstEntryDone(true);
        saved->getModel().skip();
        saved->getModel().finish();
        // A half is exact in binary floating point, so plain equality holds after both forms.
        saved->getModel().setSkipProgress(0.5f);

        const auto same = makeSection("<minigame name='safe' type='test_puzzle'/>", testPuzzle);
        std::int32_t marker = 0;
        saveAndLoad(form, *saved, *same, marker);
        EXPECT_TRUE(same->isFirstEntryDone());
        EXPECT_TRUE(same->getModel().isFinished());
        // A new model stands at 3, so 0 can only have come from the save.
        EXPECT_EQ(modelOf(*same).position, 0);
        EXPECT_EQ(same->getModel().getSkipProgress(), 0.5f);
        EXPECT_EQ(marker, 77);

        const auto other = makeSection("<minigame name='safe' type='other_puzzle'/>", otherPuzzle);
        // Cleared, or the 77 of the first load would pass the check below.
        marker = 0;
        saveAndLoad(form, *saved, *other, marker);
        // The section's own flag is restored even here, while the model keeps its fresh state:
        // unfinished, position 3, no skip progress.
        EXPECT_TRUE(other->isFirstEntryDone());
        EXPECT_FALSE(other->getModel().isFinished());
        EXPECT_EQ(modelOf(*other).position, 3);
        EXPECT_EQ(other->getModel().getSkipProgress(), 0.0f);
        EXPECT_EQ(marker, 77);
    }
    EXPECT_FALSE(log_.hasNoEntry());
}

// The sample game's safe, whose attic names its configuration.
TEST_F(MinigameSectionTest, TheSimpleSafeIsRegisteredAndReadsTheSampleConfiguration)
{
    ASSERT_NE(PHYSFS_mount(ORB_SAMPLE_DATA_DIR, nullptr, 1), 0);
    const Gamecore::PuzzleDescBase* safe = Gamecore::PuzzleDescBase::find("simple_safe");
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(Gamecore::PuzzleDescBase::find("no_such_game"), nullptr);

    const auto section = makeSection(
        "<minigame name='safe' type='simple_safe'><config src='/minigames/pz18_simple_safe/config.xml'/></minigame>",
        *safe);
    Gamecore::PuzzleModel& model = section->getModel();
    const Gamecore::PuzzleConfig& config = model.getConfig();
    // The configuration is already read, so the checks below work on what the model holds.
    PHYSFS_unmount(ORB_SAMPLE_DATA_DIR);

    EXPECT_EQ(config.getFolder(), "/minigames/pz18_simple_safe/");
    for (const std::string& script :
         {config.getOnEnterScript(), config.getOnExitScript(), config.getOnFinishScript(), config.getOnHelpScript()})
        EXPECT_NE(script, "");
    EXPECT_FALSE(config.getExtraFolders().empty());
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Error), Strings{});
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Warning), Strings{});

    EXPECT_TRUE(model.isSkipAllowed());
    EXPECT_FALSE(model.isSolved());
    model.skip();
    EXPECT_TRUE(model.isSolved());
    model.reset();
    EXPECT_FALSE(model.isSolved());
}
}
