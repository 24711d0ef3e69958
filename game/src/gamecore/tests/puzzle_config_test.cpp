/*
 * Checks how a mini-game's XML settings are read, how they are read again through resourceChanged,
 * and what a failed read leaves behind. A test writes the file into the fixture's folder before
 * makeModel, because the model takes its starting state from it; reload tests then write a second
 * text and call resourceChanged themselves. The model's journal gives the order in which settings
 * are cleared, read and applied and listeners are told, while the log shows which errors were
 * reported. Starting values differ from the new ones on purpose, so that an expectation can tell a
 * kept value from a newly read one.
 */
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/logger/logger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using GamecoreTest::JournalingListener;
using GamecoreTest::MinigameTest;
using GamecoreTest::testPuzzleConfigPath;
using Strings = std::vector<std::string>;

namespace
{
// The values the tests vary. They are text rather than numbers so that a test can also write what
// is no number, such as "soon" or "nan".
struct Common
{
    std::string skipSeconds = "20";
    std::string idleTime = "2.5";
    std::string dial = "4";
};

// A complete, valid file; fields left out of the designated initialiser keep the defaults above.
// The script references cover a relative path, one with ".." and a function after '#', and one
// from the root. Tests that break the file search this text for exact pieces such as "<on_help" or
// "value='7'", so a change of spelling or quoting here has to be made there too.
std::string configText(const Common& common = {})
{
    return "<config>\n"
           "  <scripts>\n"
           "    <on_enter src='scripts/enter.lua'/>\n"
           "    <on_exit src='scripts/../scripts/exit.lua#leave'/>\n"
           "    <on_finish src='/shared/finish.lua'/>\n"
           "    <on_help src='scripts/help.lua#onHelp'/>\n"
           "  </scripts>\n"
           "  <skip allow_after_seconds='" +
           common.skipSeconds +
           "'/>\n"
           "  <after_solved_idle_time value='" +
           common.idleTime +
           "'/>\n"
           "  <extra_resource_dependencies>\n"
           "    <dir src='common/safe'/>\n"
           "    <sound src='ignored.ogg'/>\n"
           "    <file src='sfx/click.ogg'/>\n"
           "    <dir src='../Other\\Folder'/>\n"
           "  </extra_resource_dependencies>\n"
           "  <dial value='" +
           common.dial +
           "'/>\n"
           "</config>\n";
}

// Supplies the four scripts that configText refers to. Together they show two pictures, play one
// sound and lead to one section and one location, so the dependency expectations can separate what
// is gathered from what is left out.
class PuzzleConfigTest : public MinigameTest
{
protected:
    PuzzleConfigTest()
    {
        folder_.write("/minigames/test_puzzle/scripts/enter.lua", "showPicture(\"pics/dial.png\")\n");
        folder_.write("/minigames/test_puzzle/scripts/exit.lua", "function leave() gotoSection(\"attic\") end\n");
        folder_.write("/shared/finish.lua", "playSfx(\"sfx/open.ogg\") gotoLocation(\"yard\")\n");
        folder_.write("/minigames/test_puzzle/scripts/help.lua",
                      "function onHelp() showPicture(\"pics/hint.png\") end\n");
    }

    // Only messages at error level, so a warning about a reset model does not count here.
    Strings errors() const { return log_.messagesAtLevel(LogLevel::Error); }
};

TEST_F(PuzzleConfigTest, ReadsTheCommonPartThenTheMinigamesOwn)
{
    folder_.write(testPuzzleConfigPath, configText());
    const auto model = makeModel(std::nullopt);
    const Gamecore::PuzzleConfig& config = model->getConfig();

    // A relative reference is completed with the folder of the configuration file and its ".." is
    // folded away, while the function name after '#' stays. A reference that starts with '/' is
    // kept as it is.
    EXPECT_EQ(config.getFolder(), "/minigames/test_puzzle/");
    EXPECT_EQ(config.getOnEnterScript(), "/minigames/test_puzzle/scripts/enter.lua");
    EXPECT_EQ(config.getOnExitScript(), "/minigames/test_puzzle/scripts/exit.lua#leave");
    EXPECT_EQ(config.getOnFinishScript(), "/shared/finish.lua");
    EXPECT_EQ(config.getOnHelpScript(), "/minigames/test_puzzle/scripts/help.lua#onHelp");
    // The file gives 20 seconds, and 1 / 20 = 0.05 of the skip progress per second.
    EXPECT_FLOAT_EQ(config.getSkipSpeed(), 0.05f);
    EXPECT_FLOAT_EQ(config.getAfterSolvedIdleTime(), 2.5f);
    // Kept exactly as written; other children are passed over.
    EXPECT_EQ(config.getExtraFolders(), (Strings{"common/safe", "../Other\\Folder"}));
    EXPECT_EQ(config.getExtraFiles(), Strings{"sfx/click.ogg"});

    // What the four scripts show, but not where they lead.
    EXPECT_EQ(config.getDependencies().getTextures(), (Strings{"/minigames/test_puzzle/scripts/pics/dial.png",
                                                               "/minigames/test_puzzle/scripts/pics/hint.png"}));
    // The script's "sfx/open.ogg" is completed from the root, unlike the pictures above, which are
    // completed from the folder of the script that shows them.
    EXPECT_EQ(config.getDependencies().getSounds(), Strings{"/sfx/open.ogg"});
    EXPECT_EQ(config.getDependencies().getSections(), Strings{});
    EXPECT_EQ(config.getDependencies().getLocations(), Strings{});

    // The first read does not reset; the model's constructor does, after it.
    EXPECT_EQ(model->journal, (Strings{"clear", "read dial", "resetImpl"}));
    // The dial is the mini-game's own setting, and resetImpl starts the position from it, so both
    // being 4 shows that the reset ran after the read.
    EXPECT_EQ(model->getConfig().dial, 4);
    EXPECT_EQ(model->position, 4);
    EXPECT_FLOAT_EQ(model->getAfterSolvedIdleTime(), 2.5f);
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(PuzzleConfigTest, SkipSpeedIsTheInverseOfThePositiveSkipTime)
{
    // 1 / 4 gives 0.25 and 1 / 0.5 gives 2. Zero and negative times are not divided by: they give
    // a speed of 1 and the load goes on.
    const struct
    {
        const char* seconds;
        float speed;
    } cases[] = {{"20", 0.05f}, {"4", 0.25f}, {"0.5", 2.0f}, {"0", 1.0f}, {"-3", 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        folder_.write(testPuzzleConfigPath, configText({.skipSeconds = c.seconds}));
        EXPECT_FLOAT_EQ(makeModel(std::nullopt)->getConfig().getSkipSpeed(), c.speed);
    }
}

// Text that is no number costs only its own setting: the speed stays at 1 / 4 from the first read,
// the idle time after it is still taken, and the model is reset as after any good read. A missing
// attribute is different and fails the whole load, as the broken files below show.
TEST_F(PuzzleConfigTest, AValueThatDoesNotConvertKeepsItsSetting)
{
    folder_.write(testPuzzleConfigPath, configText({.skipSeconds = "4"}));
    const auto model = makeModel(std::nullopt);
    folder_.write(testPuzzleConfigPath, configText({.skipSeconds = "soon", .idleTime = "3"}));
    model->getConfig().resourceChanged(testPuzzleConfigPath);

    EXPECT_FLOAT_EQ(model->getConfig().getSkipSpeed(), 0.25f);
    EXPECT_FLOAT_EQ(model->getConfig().getAfterSolvedIdleTime(), 3.0f);
    EXPECT_EQ(model->journal.back(), "resetImpl");
    EXPECT_EQ(errors().size(), 1u);
}

// The text with the first "from" replaced.
std::string with(std::string text, const std::string& from, const std::string& to)
{
    // If the piece is not found, find answers npos and replace throws std::out_of_range. A pattern
    // that no longer matches configText therefore fails the test instead of quietly leaving the
    // file whole.
    return text.replace(text.find(from), from.size(), to);
}

// Each broken file: the common settings read so far stay, the mini-game's own
// go back to their defaults and a model that still fits them is not reset.
TEST_F(PuzzleConfigTest, ABrokenFileLeavesTheSettingsAndTheModelAlone)
{
    // Differs from the first file in both shared times: the speed would go from 0.25 to 0.1 and
    // the idle time from 2 to 7.
    const std::string newer = configText({.skipSeconds = "10", .idleTime = "7"});
    // The expected pair tells how far the read got, as the scripts are read first, then the skip
    // time, the idle time and the extra resources. 0.25 and 2 mean it failed before the skip time,
    // 0.1 and 2 that it failed at the idle time, and 0.1 and 7 that it failed later.
    const struct
    {
        const char* name;
        std::string path;
        // Empty when nothing is to be written: the good file then stays in place and the path
        // names one that does not exist.
        std::string text;
        const char* message;
        float skipSpeed; // after the failed read
        float idleTime;
    } cases[] = {
        {"missing", "/minigames/test_puzzle/gone.xml", "", "could not open file \"/minigames/test_puzzle/gone.xml\"",
         0.25f, 2.0f},
        {"not XML", testPuzzleConfigPath, "<config><scripts>",
         "could not parse file \"/minigames/test_puzzle/config.xml\": ", 0.25f, 2.0f},
        {"another root", testPuzzleConfigPath, with(with(newer, "<config>", "<settings>"), "</config>", "</settings>"),
         "could not parse file \"/minigames/test_puzzle/config.xml\": TiXmlExt::ElementException caught", 0.25f, 2.0f},
        {"no script", testPuzzleConfigPath, with(newer, "<on_help", "<on_hlep"), "TiXmlExt::ElementException caught",
         0.25f, 2.0f},
        {"no idle time", testPuzzleConfigPath, with(newer, "<after_solved", "<afer_solved"),
         "TiXmlExt::ElementException caught", 0.1f, 2.0f},
        {"no idle value", testPuzzleConfigPath, with(newer, "value='7'", "vaule='7'"),
         "TiXmlExt::AttributeException caught", 0.1f, 2.0f},
        {"no extra resources", testPuzzleConfigPath,
         with(with(newer, "<extra_resource_dependencies>", "<extras>"), "</extra_resource_dependencies>", "</extras>"),
         "TiXmlExt::ElementException caught", 0.1f, 7.0f},
        {"no dial", testPuzzleConfigPath, with(newer, "<dial", "<dail"), "TiXmlExt::ElementException caught", 0.1f,
         7.0f},
        {"a value its own reader cannot convert", testPuzzleConfigPath,
         with(newer, "<dial", "<lexical value='x'/><dial"),
         "could not parse file \"/minigames/test_puzzle/config.xml\": boost::bad_lexical_cast caught", 0.1f, 7.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The dial of 9 lies away from the default of 0, so the check below can only pass if the
        // failed read really emptied the mini-game's own settings.
        folder_.write(testPuzzleConfigPath, configText({.skipSeconds = "4", .idleTime = "2", .dial = "9"}));
        const auto model = makeModel(std::nullopt);
        JournalingListener listener(*model);
        model->addCallback(listener);
        // Neither the first dial, 9, nor the emptied one, 0, so any reset of the model would show.
        model->position = 1;
        model->journal.clear();
        if (!c.text.empty())
            folder_.write(testPuzzleConfigPath, c.text);
        // Emptied only now, so that the messages checked below come from the reload and not from
        // making the model.
        log_.clear();

        model->getConfig().resourceChanged(c.path);

        EXPECT_EQ(model->getConfig().dial, 0);
        EXPECT_EQ(model->position, 1);
        // The settings are cleared before the read, and nothing follows the last clearing: a reset
        // or a told listener would stand at the end. When the file cannot even be parsed, both
        // checks may look at the same single entry.
        EXPECT_EQ(model->journal.front(), "clear");
        EXPECT_EQ(model->journal.back(), "clear");
        EXPECT_FLOAT_EQ(model->getConfig().getSkipSpeed(), c.skipSpeed);
        EXPECT_FLOAT_EQ(model->getConfig().getAfterSolvedIdleTime(), c.idleTime);
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        EXPECT_TRUE(log_.contains("GamecoreTest::TestPuzzleConfig::loadConfig()"));
    }
}

// A shared time that is no finite number within the plausible magnitude
// fails the load as any other bad value does; the settings before it stay.
TEST_F(PuzzleConfigTest, ASharedTimeBeyondAnyPlausibleWaitFailsTheLoad)
{
    // These convert to a float, or may do so, and are still refused, unlike "soon" above, which
    // only costs its own setting. 2e6 shows that the bound lies below two million seconds.
    for (const char* value : {"nan", "inf", "-inf", "1e30", "-1e30", "2e6"})
    {
        // Each value is tried in both places because the order of reading decides what is kept. A
        // bad skip time leaves 0.25 and 2; a bad idle time comes after the new skip time of 10 was
        // taken and leaves 0.1 and 2.
        for (const bool skip : {true, false})
        {
            const std::string attribute = skip ? "allow_after_seconds" : "value";
            SCOPED_TRACE(attribute + "=" + value);
            folder_.write(testPuzzleConfigPath, configText({.skipSeconds = "4", .idleTime = "2"}));
            const auto model = makeModel(std::nullopt);
            // Makes sure that the false expected below comes from the reload and not from a first
            // read that had already failed.
            ASSERT_TRUE(model->getConfig().isLoaded());
            folder_.write(testPuzzleConfigPath, skip ? configText({.skipSeconds = value, .idleTime = "7"})
                                                     : configText({.skipSeconds = "10", .idleTime = value}));
            log_.clear();

            model->getConfig().resourceChanged(testPuzzleConfigPath);

            EXPECT_FALSE(model->getConfig().isLoaded());
            EXPECT_FLOAT_EQ(model->getConfig().getSkipSpeed(), skip ? 0.25f : 0.1f);
            EXPECT_FLOAT_EQ(model->getConfig().getAfterSolvedIdleTime(), 2.0f);
            // The model counts with its own copy of the idle time, which must not pick up the
            // refused value either.
            EXPECT_TRUE(std::isfinite(model->getAfterSolvedIdleTime()));
            EXPECT_TRUE(log_.contains("attribute \"" + attribute + "\" is "));
            EXPECT_TRUE(log_.contains("could not parse file \"/minigames/test_puzzle/config.xml\": "
                                      "TiXmlExt::AttributeException caught"));
            // One message names the attribute and one the file whose load failed; more would mean
            // that the same fault is reported again.
            EXPECT_EQ(errors().size(), 2u) << ::testing::PrintToString(log_.lines());
        }
    }
}

TEST_F(PuzzleConfigTest, AChangedFileResetsTheModelAndTellsEachListenerOnceAfterResetImpl)
{
    folder_.write(testPuzzleConfigPath, configText({.dial = "4"}));
    const auto model = makeModel(std::nullopt);
    // Brings the model as far from its start as it goes, finished and with skip progress, so that
    // the reset has something to undo.
    model->skip();
    model->setSkipProgress(0.5f);
    model->finish();
    JournalingListener first(*model, "first");
    JournalingListener second(*model, "second");
    JournalingListener late(*model, "late");
    // The state entered anew registers while it is told: it already starts
    // from this reset.
    first.onReload = [&] { model->addCallback(late); };
    // Listeners are told in the order in which they were added, which is why the journal has first
    // before second.
    model->addCallback(first);
    model->addCallback(second);
    model->journal.clear();

    folder_.write(testPuzzleConfigPath, configText({.idleTime = "0", .dial = "6"}));
    model->getConfig().resourceChanged(testPuzzleConfigPath);

    // The listener added while first was being told is missing here, although the round was still
    // going on. Telling it too would make it start over from a reset it already knows.
    EXPECT_EQ(model->journal, (Strings{"clear", "read dial", "resetImpl", "first", "second"}));
    EXPECT_EQ(model->position, 6);
    EXPECT_FALSE(model->isFinished());
    EXPECT_EQ(model->getSkipProgress(), 0.0f);
    EXPECT_EQ(model->getAfterSolvedIdleTime(), 0.0f);

    // The next reset tells all three, once each.
    first.onReload = nullptr;
    model->journal.clear();
    model->reset();
    // With onReload emptied, first no longer adds late a second time. It is told last, having been
    // added last.
    EXPECT_EQ(model->journal, (Strings{"resetImpl", "first", "second", "late"}));
    EXPECT_EQ(errors(), Strings{});
}

// A model whose state no longer fits the emptied settings is reset, with a
// warning, so that a running game restarts on them rather than indexing them.
TEST_F(PuzzleConfigTest, ABrokenReloadResetsAModelThatNoLongerFits)
{
    // The broken file empties the dial to 0. Position 0 still fits that and stays, while 3 lies
    // beyond it and forces the reset.
    for (const auto& [position, resetExpected] : {std::pair{0, false}, {3, true}})
    {
        SCOPED_TRACE(position);
        folder_.write(testPuzzleConfigPath, configText({.dial = "4"}));
        const auto model = makeModel(std::nullopt);
        // Lets the model compare its position with the dial. The broken files above are tried
        // without this, which is why position 1 outlives a dial of 0 there.
        model->checksRecord = true;
        JournalingListener listener(*model);
        model->addCallback(listener);
        model->position = position;
        model->journal.clear();
        folder_.write(testPuzzleConfigPath, "<config><scripts>");
        log_.clear();

        model->getConfig().resourceChanged(testPuzzleConfigPath);

        const Strings reset{"clear", "resetImpl", "told"};
        EXPECT_EQ(model->journal, resetExpected ? reset : Strings{"clear"});
        // Holds in both cases, once because 0 was kept and once because the reset went to the
        // emptied dial. Only the journal and the warning tell the two apart.
        EXPECT_EQ(model->position, 0);
        EXPECT_EQ(log_.contains("GamecoreTest::TestPuzzleModel does not fit its configuration: reset"), resetExpected);
    }
}
}
