// The game idling on the sample data beside a bare SDL2 + OpenGL window that
// only clears and swaps at the same size. Each repetition starts the program
// as a child process, so its peak memory is its own, with the frame counter
// preloaded: it times a fixed run of frames after a warm-up and then asks the
// program to quit. The time reported is the mean frame time of that run.
// Needs a display (xvfb-run -a); ORB_FRAME_PACING defaults to "off".
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

constexpr int kWarmupFrames = 100;
constexpr int kTimedFrames = 600;
constexpr auto kTimeout = std::chrono::seconds(60);

struct RunOutcome
{
    std::string error;
    double frameSeconds = 0.0;
    double peakMegabytes = 0.0;
};

std::vector<std::string> childEnvironment(const fs::path& folder)
{
    std::vector<std::string> variables;
    // Replaced below; the first of two entries is the one a program reads.
    const auto replaced = [](std::string_view variable) {
        return variable.starts_with("XDG_RUNTIME_DIR=") || variable.starts_with("TMPDIR=");
    };
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (!replaced(*variable))
            variables.emplace_back(*variable);
    if (std::getenv("ORB_FRAME_PACING") == nullptr)
        variables.emplace_back("ORB_FRAME_PACING=off");
    // Runtime and temporary folders of its own: a game already running elsewhere holds the usual locks.
    variables.push_back("XDG_RUNTIME_DIR=" + folder.string());
    variables.push_back("TMPDIR=" + folder.string());
    variables.push_back("LD_PRELOAD=" FRAME_COUNTER_PATH);
    variables.push_back("ORB_FRAME_COUNTER_WARMUP=" + std::to_string(kWarmupFrames));
    variables.push_back("ORB_FRAME_COUNTER_FRAMES=" + std::to_string(kTimedFrames));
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
bool waitForChild(pid_t child, int& status, rusage& usage)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (true)
    {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            return true;
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    wait4(child, &status, 0, &usage);
    return false;
}

RunOutcome runProgram(const char* program)
{
    RunOutcome outcome;
    const fs::path folder = fs::temp_directory_path() / ("orb_idle_game_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);

    std::vector<std::string> variables = childEnvironment(folder);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string programPath = program;
    char* arguments[] = {programPath.data(), nullptr};

    pid_t child = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, arguments, environment.data()) != 0)
        outcome.error = std::string("cannot start ") + program;
    else
    {
        int status = 0;
        rusage usage{};
        if (!waitForChild(child, status, usage))
            outcome.error = std::string(program) + " did not quit in time";
        outcome.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
        long frames = 0;
        double seconds = 0.0;
        std::ifstream report(folder / "frames.txt");
        if (!(report >> frames >> seconds) || frames <= 0 || seconds <= 0.0)
        {
            if (outcome.error.empty())
                outcome.error = std::string(program) + " ended (" + describeEnd(status) +
                                ") before its frames were counted";
        }
        else
            outcome.frameSeconds = seconds / double(frames);
    }
    fs::remove_all(folder);
    return outcome;
}

void measure(benchmark::State& state, const char* program)
{
    for (auto _ : state)
    {
        const RunOutcome outcome = runProgram(program);
        if (!outcome.error.empty())
        {
            state.SkipWithError(outcome.error.c_str());
            break;
        }
        state.SetIterationTime(outcome.frameSeconds);
        state.counters["fps"] = 1.0 / outcome.frameSeconds;
        state.counters["peak_mb"] = outcome.peakMegabytes;
    }
}

void BM_Engine_IdleGame(benchmark::State& state) { measure(state, ORBELLINE_PATH); }
void BM_Bare_IdleGame(benchmark::State& state) { measure(state, BARE_WINDOW_PATH); }
}

BENCHMARK(BM_Engine_IdleGame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_IdleGame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
