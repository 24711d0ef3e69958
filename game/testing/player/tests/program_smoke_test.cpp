#include "game/src/pc/tests/program_run.h"

#include "engine/internals/engine_win32/tests/private_x_server.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "game/testing/profile_seed.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: loading the game model alone takes seconds on a busy machine.
constexpr auto menuLimit = 60s;
constexpr auto endLimit = 20s;
constexpr auto logPollInterval = 50ms;
// Logged once the main-menu game's location is loaded and its section shown,
// which happens after the splashes end by themselves.
constexpr std::string_view menuShown = "Entering location 'menu'";

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The one log file of the program's "logs" folder; empty while there is none.
std::string logUnder(const fs::path& logs)
{
    if (!fs::is_directory(logs))
        return {};
    for (const auto& entry : fs::directory_iterator(logs))
        return contentsOf(entry.path());
    return {};
}

// Lines of the emergency, alert, critical and error levels.
std::string errorLinesOf(const std::string& log)
{
    static const std::regex errorLine(R"(^\d\d:\d\d:\d\d - [MACE]: )");
    std::istringstream lines(log);
    std::string errors;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, errorLine))
            errors += line + "\n";
    return errors;
}

// The shipped program on an X server of the test's own with a window
// manager, as a player starts it on a desktop: it must reach the main menu
// unattended and close cleanly when the session asks it to.
TEST(ProgramSmoke, ReachesTheMainMenuOnARealDisplayAndClosesOnTerminate)
{
    TemporaryFolder root;
    const fs::path installed = root / "installed";
    const fs::path program = installProgramCopy(ORBELLINE_PATH, installed, fs::path(ORB_GAME_DATA_DIR));
    const fs::path home = root / "home";
    const fs::path runtime = root / "runtime";
    const fs::path temporary = root / "tmp";
    fs::create_directories(home);
    // A player who named a profile before: the main menu follows the loading.
    Harness::seedProfileStore(home / ".local" / "share");
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms(0700));
    fs::create_directory(temporary);

    const PrivateXServer server(1280, 1024);
    const ProgramRun::Environment environment{{"SDL_VIDEODRIVER", "x11"},
                                              {"DISPLAY", server.display()},
                                              {"WAYLAND_DISPLAY", std::nullopt},
                                              {"ALSOFT_DRIVERS", "null"},
                                              {"MESA_SHADER_CACHE_DISABLE", "true"},
                                              {"HOME", home.string()},
                                              {"XDG_DATA_HOME", (home / ".local" / "share").string()},
                                              {"XDG_RUNTIME_DIR", runtime.string()},
                                              {"TMPDIR", temporary.string()}};
    ProgramRun game(program, {"/log"}, environment, root / "stderr.txt");

    const fs::path logs = installed / "logs";
    const auto end = std::chrono::steady_clock::now() + menuLimit;
    std::string log;
    while ((log = logUnder(logs)).find(menuShown) == std::string::npos)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Returns at once while the program runs; false once it has ended.
        ASSERT_TRUE(left > 0ms && game.waitUntilRunning(left)) << "no main menu; errors:\n"
                                                               << game.errors() << "log:\n"
                                                               << log;
        std::this_thread::sleep_for(logPollInterval);
    }

    game.terminate();
    EXPECT_EQ(game.wait(endLimit), 0) << game.errors();
    log = logUnder(logs);
    EXPECT_EQ(errorLinesOf(log), "") << log;
}
}
