// The shipped program idling on the sample data beside a bare SDL2 + OpenGL
// window that only clears and swaps at the same size, windowed (1024 x 768)
// and full screen (the X server's screen):
//   idle_menu_frame/<mode>  in the main menu,
//   idle_yard_frame/<mode>  in the yard, the first location, continued from
//                           a saved game,
// each at rest: after the splashes, the loading screen and the fades, with
// nothing loading. The time is the wall time per frame, the counter "cpu" the
// process's CPU milliseconds per frame, every thread counted (the graphics
// driver rasterises on threads of its own). And
//   idle_memory/<screen>    the peak resident memory of the windowed program
//                           up to the menu or the yard, as the counter "peak_mb".
//
// Each repetition starts the program as a child process with the frame counter
// preloaded (see frame_counter.cpp), which skips the splashes, clicks
// "continue" for the yard, waits for rest and times the frames. The user
// folder it gets is a copy of one prepared here by the program run in this
// process: a profile with the window mode in its settings and a game saved in
// the yard after its opening cutscene. Needs a display (xvfb-run -a).
#include "game/testing/program_run.h"

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/layout_point.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

const fs::path sampleData = ORB_SAMPLE_DATA_DIR;
// The file each screen opens as it shows.
constexpr const char* kMenuFile = "menu/main/layout.gui";
constexpr const char* kYardFile = "scenes/yard";
constexpr long kTimedFrames = 200;
// Enough for the memory to be the screen's, not only the way to it.
constexpr long kMemoryFrames = 30;
constexpr auto kTimeout = std::chrono::seconds(180);

enum class Screen
{
    Menu,
    Yard
};

enum class Mode
{
    Windowed,
    FullScreen
};

struct RunOutcome
{
    std::string error;
    double frameSeconds = 0.0;
    double frameCpuSeconds = 0.0;
    int width = 0;
    int height = 0;
    double peakMegabytes = 0.0;
};

// A folder of its own under the temporary folder, gone with the object.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& name)
    {
        std::string pattern = (fs::temp_directory_path() / (name + "_XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~TemporaryFolder() { fs::remove_all(path_); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The user data folder (XDG_DATA_HOME) a child starts from, and the point of
// the logical screen where the menu's "continue" lies.
struct PreparedUser
{
    std::string error;
    fs::path dataFolder;
    Harness::LayoutPoint resume{0, 0};
};

PreparedUser failure(std::string reason)
{
    PreparedUser prepared;
    prepared.error = std::move(reason);
    return prepared;
}

// Plays in this process what a player does before leaving the game in the
// yard: a new game, its opening cutscene ended at once, the window mode
// chosen; quitting saves the game.
PreparedUser prepareUser(Mode mode, const fs::path& destination)
{
    PreparedUser prepared;
    ScopedUserFolders home("orb_idle_profile");
    {
        ProgramRun program;
        if (const auto refusal = program.start(sampleData))
            return failure(*refusal);
        if (!program.stepUntil([&] { return Harness::isMainMenuAtRest(program.root()); }))
            return failure("the main menu did not show");
        const Gui::Widget* resume = Harness::menuWidget(program.root(), "button_resume_game");
        if (resume == nullptr)
            return failure("the main menu has no button to continue");
        prepared.resume = Harness::middleOf(*resume);
        if (const auto refusal = program.newGameFromMenu())
            return failure(*refusal);
        const auto cutscene = [&] { return program.active<FsmStates::CutsceneOpened>() != nullptr; };
        if (program.stepUntil(cutscene))
        {
            program.postEvent(CutsceneEvents::FinishCutscene(false));
            if (!program.stepUntil([&] { return !cutscene(); }))
                return failure("the opening cutscene did not end");
        }
        program.root().setWindowedMode(mode == Mode::Windowed);
        // The mode changes between frames.
        for (int i = 0; i < 3; ++i)
            program.frame();
        program.root().saveSettings();
        program.root().requestQuit();
        while (program.frame())
        {
        }
    }
    fs::copy(home.dataFolder(), destination, fs::copy_options::recursive);
    prepared.dataFolder = destination;
    return prepared;
}

const PreparedUser& preparedUser(Mode mode)
{
    static TemporaryFolder folder("orb_idle_users");
    static std::map<Mode, PreparedUser> prepared;
    const auto found = prepared.find(mode);
    if (found != prepared.end())
        return found->second;
    const fs::path destination = folder.path() / (mode == Mode::Windowed ? "windowed" : "full_screen");
    return prepared.emplace(mode, prepareUser(mode, destination)).first->second;
}

// The size the X server's screen gives a full-screen window.
SDL_Point screenSize()
{
    SDL_DisplayMode desktop{};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return {0, 0};
    return {desktop.w, desktop.h};
}

struct Launch
{
    const char* program;
    std::vector<std::string> arguments;
    // Empty for a program without a user folder.
    fs::path userData;
    std::string steps;
    long frames;
};

std::vector<std::string> childEnvironment(const Launch& launch, const fs::path& folder)
{
    std::vector<std::string> variables;
    // Replaced below.
    const auto replaced = [](std::string_view variable) {
        return variable.starts_with("XDG_RUNTIME_DIR=") || variable.starts_with("TMPDIR=") ||
               variable.starts_with("XDG_DATA_HOME=") || variable.starts_with("LD_PRELOAD=");
    };
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (!replaced(*variable))
            variables.emplace_back(*variable);
    if (std::getenv("ORB_FRAME_PACING") == nullptr)
        variables.emplace_back("ORB_FRAME_PACING=off");
    if (std::getenv("ALSOFT_DRIVERS") == nullptr)
        variables.emplace_back("ALSOFT_DRIVERS=null");
    // Runtime and temporary folders of its own: a game already running elsewhere holds the usual locks.
    variables.push_back("XDG_RUNTIME_DIR=" + (folder / "runtime").string());
    variables.push_back("TMPDIR=" + (folder / "runtime").string());
    variables.push_back("XDG_DATA_HOME=" + (folder / "data").string());
    variables.emplace_back("LD_PRELOAD=" FRAME_COUNTER_PATH);
    variables.push_back("ORB_FRAME_COUNTER_STEPS=" + launch.steps);
    variables.push_back("ORB_FRAME_COUNTER_FRAMES=" + std::to_string(launch.frames));
    variables.push_back("ORB_FRAME_COUNTER_REPORT=" + (folder / "frames.txt").string());
    return variables;
}

std::string describeEnd(int status)
{
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(WEXITSTATUS(status));
}

// Waits for the child within the time-out, killing it past that.
bool waitForChild(pid_t child, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (true)
    {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return true;
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

// Reads the frame counter's report: its last line, and the timing when that
// is the timing's.
void readReport(const fs::path& path, RunOutcome& outcome, std::string& lastLine)
{
    std::ifstream report(path);
    for (std::string line; std::getline(report, line);)
        lastLine = line;
    std::istringstream fields(lastLine);
    std::string word;
    long frames = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    long peakKilobytes = 0;
    if (fields >> word >> frames >> seconds >> cpuSeconds >> outcome.width >> outcome.height >> peakKilobytes &&
        word == "timed" && frames > 0)
    {
        outcome.frameSeconds = seconds / double(frames);
        outcome.frameCpuSeconds = cpuSeconds / double(frames);
        outcome.peakMegabytes = double(peakKilobytes) / 1024.0;
    }
}

RunOutcome runProgram(const Launch& launch)
{
    RunOutcome outcome;
    const TemporaryFolder folder("orb_idle_game");
    fs::create_directory(folder.path() / "runtime");
    fs::permissions(folder.path() / "runtime", fs::perms::owner_all);
    if (launch.userData.empty())
        fs::create_directory(folder.path() / "data");
    else
        fs::copy(launch.userData, folder.path() / "data", fs::copy_options::recursive);

    std::vector<std::string> variables = childEnvironment(launch, folder.path());
    std::vector<char*> environment;
    environment.reserve(variables.size() + 1);
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::vector<std::string> words{launch.program};
    words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, launch.program, nullptr, nullptr, arguments.data(), environment.data()) != 0)
        return {std::string("cannot start ") + launch.program};
    int status = 0;
    const bool ended = waitForChild(child, status);
    std::string lastLine = "nothing";
    readReport(folder.path() / "frames.txt", outcome, lastLine);
    const std::string program = fs::path(launch.program).filename().string();
    if (!ended)
        outcome.error = program + " did not finish in time; the frame counter's last word: " + lastLine;
    else if (outcome.frameSeconds <= 0.0)
        outcome.error = program + " ended (" + describeEnd(status) + ") before its frames were timed; the frame " +
                        "counter's last word: " + lastLine;
    return outcome;
}

// The steps that bring the program to the screen, for the frame counter.
std::string stepsTo(Screen screen, const PreparedUser& user)
{
    if (screen == Screen::Menu)
        return kMenuFile;
    return std::string(kMenuFile) + " " + std::to_string(user.resume.x) + " " + std::to_string(user.resume.y) + ";" +
           kYardFile;
}

// The game's launch, or the reason it cannot be made.
std::string gameLaunch(Screen screen, Mode mode, long frames, Launch& launch)
{
    const PreparedUser& user = preparedUser(mode);
    if (!user.error.empty())
        return "the user folder could not be prepared: " + user.error;
    launch = {ORBELLINE_PATH, {}, user.dataFolder, stepsTo(screen, user), frames};
    return {};
}

Launch bareLaunch(Mode mode, long frames)
{
    std::vector<std::string> arguments;
    if (mode == Mode::FullScreen)
        arguments.emplace_back("--full-screen");
    return {BARE_WINDOW_PATH, arguments, {}, {}, frames};
}

SDL_Point expectedSize(Mode mode)
{
    return mode == Mode::Windowed ? SDL_Point{1024, 768} : screenSize();
}

void measureFrames(benchmark::State& state, const Launch& launch, Mode mode)
{
    const SDL_Point size = expectedSize(mode);
    for (auto _ : state)
    {
        RunOutcome outcome = runProgram(launch);
        if (outcome.error.empty() && (outcome.width != size.x || outcome.height != size.y))
            outcome.error = "drew at " + std::to_string(outcome.width) + " x " + std::to_string(outcome.height) +
                            " instead of " + std::to_string(size.x) + " x " + std::to_string(size.y);
        if (!outcome.error.empty())
        {
            state.SkipWithError(outcome.error.c_str());
            break;
        }
        state.SetIterationTime(outcome.frameSeconds);
        state.counters["cpu"] = outcome.frameCpuSeconds * 1e3;
    }
}

// Only the counter is worth a row: the time is of the few frames run.
void measureMemory(benchmark::State& state, const Launch& launch)
{
    state.SetLabel("untimed");
    for (auto _ : state)
    {
        const RunOutcome outcome = runProgram(launch);
        if (!outcome.error.empty())
        {
            state.SkipWithError(outcome.error.c_str());
            break;
        }
        state.SetIterationTime(outcome.frameSeconds);
        state.counters["peak_mb"] = outcome.peakMegabytes;
    }
}

void gameFrames(benchmark::State& state, Screen screen, Mode mode)
{
    Launch launch;
    if (const std::string error = gameLaunch(screen, mode, kTimedFrames, launch); !error.empty())
        state.SkipWithError(error.c_str());
    else
        measureFrames(state, launch, mode);
}

void BM_Engine_idle_menu_frame(benchmark::State& state, Mode mode)
{
    gameFrames(state, Screen::Menu, mode);
}

void BM_Bare_idle_menu_frame(benchmark::State& state, Mode mode)
{
    measureFrames(state, bareLaunch(mode, kTimedFrames), mode);
}

void BM_Engine_idle_yard_frame(benchmark::State& state, Mode mode)
{
    gameFrames(state, Screen::Yard, mode);
}

void BM_Bare_idle_yard_frame(benchmark::State& state, Mode mode)
{
    measureFrames(state, bareLaunch(mode, kTimedFrames), mode);
}

void BM_Engine_idle_memory(benchmark::State& state, Screen screen)
{
    Launch launch;
    if (const std::string error = gameLaunch(screen, Mode::Windowed, kMemoryFrames, launch); !error.empty())
        state.SkipWithError(error.c_str());
    else
        measureMemory(state, launch);
}

void BM_Bare_idle_memory(benchmark::State& state, Screen)
{
    measureMemory(state, bareLaunch(Mode::Windowed, kMemoryFrames));
}
}

#define IDLE_BENCHMARK(function, name, argument)                                                                       \
    BENCHMARK_CAPTURE(function, name, argument)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
// The program and its baseline, for one row.
#define IDLE_PAIR(row, name, argument)                                                                                 \
    IDLE_BENCHMARK(BM_Engine_##row, name, argument);                                                                   \
    IDLE_BENCHMARK(BM_Bare_##row, name, argument)

IDLE_PAIR(idle_menu_frame, windowed, Mode::Windowed);
IDLE_PAIR(idle_menu_frame, full_screen, Mode::FullScreen);
IDLE_PAIR(idle_yard_frame, windowed, Mode::Windowed);
IDLE_PAIR(idle_yard_frame, full_screen, Mode::FullScreen);
IDLE_PAIR(idle_memory, menu, Screen::Menu);
IDLE_PAIR(idle_memory, yard, Screen::Yard);
