/*
 * Tests the built program from outside, as a child process, by its exit status, its standard error
 * and the files it leaves. The fixture gives each test a folder tree of its own and points the
 * program to it through environment variables, which a test can change for a single run. Where the
 * program should run, a test waits until it is up, sends SIGTERM and expects status 0. Where it
 * should refuse or fail, the test waits for the end: 1 means already running, 2 no data, 3 a fatal
 * error and 4 no lock.
 */
#include "game/src/pc/tests/program_run.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Upper limits, not delays: the waits poll and return soon after the awaited change, so long
// limits cost time only when something goes wrong.
constexpr auto startLimit = 20s;
constexpr auto endLimit = 20s;

std::set<std::string> filesUnder(const fs::path& folder)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program runs headless, with its home, data, runtime and temporary
// folders in a folder of the test's own.
class ProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The data folder below home is not made here, so the program has to create it.
        fs::create_directories(home_);
        fs::create_directory(runtime_);
        fs::permissions(runtime_, fs::perms(0700));
        fs::create_directory(temporary_);
        fs::permissions(temporary_, fs::perms(01777));
    }

    ProgramRun::Environment environment() const
    {
        // The offscreen and null drivers do without a display and a sound card. Mesa would
        // otherwise keep its shader cache under the home folder, where the first test lists every
        // entry.
        return {{"SDL_VIDEODRIVER", "offscreen"},
                {"ALSOFT_DRIVERS", "null"},
                {"MESA_SHADER_CACHE_DISABLE", "true"},
                {"HOME", home_.string()},
                {"XDG_DATA_HOME", dataHome_.string()},
                {"XDG_RUNTIME_DIR", runtime_.string()},
                {"TMPDIR", temporary_.string()},
                // no message box may wait for a click
                {"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt}};
    }

    std::unique_ptr<ProgramRun> start(const std::vector<std::string>& words = {},
                                      const ProgramRun::Environment& changes = {},
                                      const fs::path& program = ORBELLINE_PATH)
    {
        // A change replaces the fixture's value of the same name. With nullopt the child does not
        // get the variable, even if the test process has it.
        ProgramRun::Environment variables = environment();
        for (const auto& [name, value] : changes)
            variables[name] = value;
        // Numbered because two programs can run at once and each empties its file at the start:
        // stderr_0.txt, then stderr_1.txt.
        const fs::path errors = root_ / ("stderr_" + std::to_string(runs_++) + ".txt");
        return std::make_unique<ProgramRun>(program, words, variables, errors);
    }

    // The program in a folder of its own, beside the sample data unless told otherwise.
    fs::path installedCopy(bool withData = true)
    {
        // The folder name is fixed, so a test can call this once; a second installation would meet
        // the file already there and throw.
        return installProgramCopy(ORBELLINE_PATH, root_ / "installed",
                                  withData ? std::optional<fs::path>(ORB_GAME_DATA_DIR) : std::nullopt);
    }

    // The user id keeps the locks of different users apart in a shared temporary folder: user 1000
    // gets orbelline-1000.lock. The program must build the name in the same way.
    static std::string temporaryLock() { return "orbelline-" + std::to_string(::geteuid()) + ".lock"; }

    TemporaryFolder root_;
    const fs::path home_ = root_ / "home";
    const fs::path dataHome_ = home_ / ".local" / "share";
    const fs::path runtime_ = root_ / "runtime";
    const fs::path temporary_ = root_ / "tmp";
    int runs_ = 0;
};

TEST_F(ProgramTest, RunsHeadlessUntilTerminatedAndLeavesOnlyItsLocks)
{
    const auto game = start();
    ASSERT_TRUE(game->waitUntilRunning(startLimit)) << game->errors();
    std::this_thread::sleep_for(300ms); // a few frames
    game->terminate();
    EXPECT_EQ(game->wait(endLimit), 0) << game->errors();
    // The profile store, new and left unchanged, is not written.
    EXPECT_EQ(filesUnder(home_), (std::set<std::string>{".local", ".local/share", ".local/share/Drovik",
                                                        ".local/share/Drovik/Orbelline"}));
    // A lock file appears here even though the runtime folder can be used, and both files stay
    // after the program has ended. Any other file left behind would fail these comparisons.
    EXPECT_EQ(filesUnder(temporary_), std::set<std::string>{temporaryLock()});
    EXPECT_EQ(filesUnder(runtime_), std::set<std::string>{"orbelline.lock"});
}

TEST_F(ProgramTest, SecondCopyIsRefusedWhileTheFirstRuns)
{
    const auto first = start();
    ASSERT_TRUE(first->waitUntilRunning(startLimit)) << first->errors();
    const auto second = start();
    EXPECT_EQ(second->wait(endLimit), 1);
    // Compared as a whole, so the refused copy may write nothing else to standard error.
    EXPECT_EQ(second->errors(), "Error: The game is already running.\n");
    first->terminate();
    // The first copy must still end normally, untouched by the attempt of the second.
    EXPECT_EQ(first->wait(endLimit), 0) << first->errors();
}

TEST_F(ProgramTest, SecondCopyIsRefusedWhenTheRuntimeFolderCannotHoldTheLock)
{
    // Both copies fall back to the temporary folder rather than run unlocked.
    const fs::path victim = root_ / "victim";
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
    };
    // The link leads to a file that does not exist, so creating the lock through it would make
    // that file, which the check for victim at the end of the turn would find. The other case
    // changes only the mode, from 0700 to 0777.
    const Case cases[] = {
        {"planted link", [&] { fs::create_symlink(victim, runtime_ / "orbelline.lock"); }},
        {"folder others can write", [&] { fs::permissions(runtime_, fs::perms(0777)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The turn before has left its link or its mode behind, so each case starts with a new
        // folder. For a link, remove_all deletes the link itself and not what it points to.
        fs::remove_all(runtime_);
        fs::create_directory(runtime_);
        fs::permissions(runtime_, fs::perms(0700));
        c.spoil();

        const auto first = start();
        ASSERT_TRUE(first->waitUntilRunning(startLimit)) << first->errors();
        const auto second = start();
        EXPECT_EQ(second->wait(endLimit), 1) << second->errors();
        first->terminate();
        EXPECT_EQ(first->wait(endLimit), 0) << first->errors();
        EXPECT_FALSE(fs::exists(victim));
        // With no use of the runtime folder, this is the file over which the two copies meet.
        EXPECT_TRUE(fs::exists(temporary_ / temporaryLock()));
    }
}

TEST_F(ProgramTest, SecondCopyIsRefusedWhenOnlyOneOfTheTwoCanUseTheRuntimeFolder)
{
    // This folder is never made, so a copy started with it has only the temporary folder for its
    // lock.
    const ProgramRun::Environment unusable = {{"XDG_RUNTIME_DIR", (root_ / "missing").string()}};
    // In the first turn the first copy has the runtime folder and the second does not; in the
    // second turn they swap. They can then meet only in the temporary folder, so a copy that gets
    // the runtime lock must take the temporary one as well.
    const ProgramRun::Environment firstChanges[] = {{}, unusable};
    for (const ProgramRun::Environment& changes : firstChanges)
    {
        SCOPED_TRACE(changes.empty() ? "the first copy uses it" : "the second copy uses it");
        const auto first = start({}, changes);
        ASSERT_TRUE(first->waitUntilRunning(startLimit)) << first->errors();
        const auto second = start({}, changes.empty() ? unusable : ProgramRun::Environment{});
        EXPECT_EQ(second->wait(endLimit), 1) << second->errors();
        first->terminate();
        EXPECT_EQ(first->wait(endLimit), 0) << first->errors();
    }
}

TEST_F(ProgramTest, RefusesToStartWhenNoLockCanBeTaken)
{
    // Neither folder exists, so both places for a lock are lost, and the program must end rather
    // than run without one.
    const auto game =
        start({}, {{"XDG_RUNTIME_DIR", (root_ / "missing").string()}, {"TMPDIR", (root_ / "missing").string()}});
    EXPECT_EQ(game->wait(endLimit), 4);
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // message begins and leaves the rest open.
    EXPECT_EQ(game->errors().rfind("Error: The game cannot make sure that it runs only once", 0), 0u) << game->errors();
}

TEST_F(ProgramTest, MissingDataIsReportedWithItsStatus)
{
    const auto game = start({}, {}, installedCopy(false));
    EXPECT_EQ(game->wait(endLimit), 2);
    // The message must name both the pack file and the folder. The closing quote in the second
    // search keeps "resources.pak" from counting as the folder.
    EXPECT_NE(game->errors().find("resources.pak"), std::string::npos) << game->errors();
    EXPECT_NE(game->errors().find("resources\""), std::string::npos) << game->errors();
}

TEST_F(ProgramTest, LogGoesToTheUserDataFolderWhenTheProgramFolderCannotTakeIt)
{
    const fs::path program = installedCopy();
    // A plain file takes the name the log folder needs. Unlike a write-protected folder, this also
    // stops a test run as root. The temporary stream is closed at the end of the statement.
    std::ofstream(program.parent_path() / "logs") << "in the way";
    const auto game = start({"/log"}, {}, program);
    ASSERT_TRUE(game->waitUntilRunning(startLimit)) << game->errors();
    game->terminate();
    EXPECT_EQ(game->wait(endLimit), 0) << game->errors();

    const fs::path logs = dataHome_ / "Drovik" / "Orbelline" / "logs";
    ASSERT_TRUE(fs::is_directory(logs)) << game->errors();
    const std::set<std::string> files = filesUnder(logs);
    // The log's file name is not known in advance, so the one entry is taken from the set; without
    // this check begin() could not be dereferenced on an empty one.
    ASSERT_EQ(files.size(), 1u);
    const fs::path log = logs / *files.begin();
    EXPECT_NE(contentsOf(log).find("Created window"), std::string::npos) << contentsOf(log);
    EXPECT_NE(game->errors().find("The log goes to \"" + log.string() + "\""), std::string::npos) << game->errors();
}

// The locale is taken, and the sound device opened, before the machine starts.
TEST_F(ProgramTest, WarningsOfTheStartUpBeforeTheMachineReachTheLog)
{
    const fs::path program = installedCopy();
    // LC_ALL outranks the other locale variables, so a name that fits no locale brings the warning
    // whatever the machine itself has set.
    const auto game = start({"/log"}, {{"LC_ALL", "xx_NOWHERE.UTF-8"}}, program);
    ASSERT_TRUE(game->waitUntilRunning(startLimit)) << game->errors();
    game->terminate();
    EXPECT_EQ(game->wait(endLimit), 0) << game->errors();

    const fs::path logs = program.parent_path() / "logs";
    ASSERT_TRUE(fs::is_directory(logs)) << game->errors();
    const std::set<std::string> files = filesUnder(logs);
    ASSERT_EQ(files.size(), 1u);
    const std::string log = contentsOf(logs / *files.begin());
    EXPECT_NE(log.find(" - W: the environment's locale cannot be used ("), std::string::npos) << log;
    EXPECT_NE(log.find("SoundSystemAL: device '"), std::string::npos) << log;
}

TEST_F(ProgramTest, WindowFailureIsLoggedAndShownWithTheFatalStatus)
{
    const fs::path program = installedCopy();
    // SDL has no video driver of this name, so the program fails by itself and needs neither
    // waitUntilRunning() nor terminate().
    const auto game = start({"/log"}, {{"SDL_VIDEODRIVER", "no_such_driver"}}, program);
    EXPECT_EQ(game->wait(endLimit), 3);
    const std::string errors = game->errors();
    // The box tells the player; the log keeps the bare message.
    const std::string shown = "Error: The game stopped on a fatal error: ";
    ASSERT_EQ(errors.rfind(shown, 0), 0u) << errors;
    // The second argument is a length, hence the subtraction: shown has 42 characters, so a line
    // end at position 50 gives the 8 characters from 42 to 49. Without a line end the rest of the
    // text is taken.
    const std::string message = errors.substr(shown.size(), errors.find('\n') - shown.size());
    ASSERT_FALSE(message.empty()) << errors;

    const fs::path logs = program.parent_path() / "logs";
    ASSERT_TRUE(fs::is_directory(logs));
    const std::set<std::string> files = filesUnder(logs);
    ASSERT_EQ(files.size(), 1u);
    // The line end right after the message makes sure that nothing is added to it in the log.
    EXPECT_NE(contentsOf(logs / *files.begin()).find(" - E: Exception!!! " + message + "\n"), std::string::npos)
        << contentsOf(logs / *files.begin());
}
}
