// Preloaded into a program (LD_PRELOAD) to time its frames at rest from
// inside. It wraps SDL_PollEvent, which the program calls until no event
// waits once a frame (a frame that leaves the window as it was swaps no
// buffers, so swaps cannot count frames) and, to see what the program does,
// PHYSFS_openRead: a screen is reached once a file whose path holds the
// screen's word is opened, and rests once no file at all has been opened for
// kQuietFrames frames and kQuietSeconds (what it loads, and the fades after,
// are over by then). Its clicks move the pointer as a player's hand would:
// SDL_GetMouseState, which the program reads every frame, answers where the
// last click was from then on.
//
//   ORB_FRAME_COUNTER_STEPS   the screens to go through, separated by ";":
//                             "<word>", or "<word> <x> <y>" to click that point
//                             of the 1024 x 768 logical screen once it rests.
//                             A key is pressed every few frames until the
//                             first is reached (the splashes skip on keys).
//                             With none, the program's first frames rest.
//   ORB_FRAME_COUNTER_FRAMES  the frames timed once the last screen rests.
//   ORB_FRAME_COUNTER_REPORT  a file; each screen reached and rested adds a
//                             line, the timing the last one: "timed <frames>
//                             <wall s> <process CPU s> <width> <height> <peak
//                             resident kB>". The peak is read here: a child's
//                             rusage also counts the memory of the process
//                             that spawned it.
// Then it asks the program to quit as a signal would.
#include "game/testing/space_key.h"

#include <SDL.h>
#include <physfs.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using PollEvent = int (*)(SDL_Event*);
using OpenRead = PHYSFS_File* (*)(const char*);
using MouseState = Uint32 (*)(int*, int*);

constexpr long kQuietFrames = 30;
constexpr double kQuietSeconds = 2.0;
constexpr long kKeyEveryFrames = 10;
// The screen the program lays itself out on.
constexpr SDL_FPoint kLogicalSize{1024.0f, 768.0f};

struct Step
{
    std::string word;
    bool clicks = false;
    int x = 0;
    int y = 0;
};

std::vector<Step> stepsFromEnvironment()
{
    std::vector<Step> steps;
    const char* text = std::getenv("ORB_FRAME_COUNTER_STEPS");
    std::stringstream all(text != nullptr ? text : "");
    for (std::string part; std::getline(all, part, ';');)
    {
        std::istringstream fields(part);
        Step step;
        if (!(fields >> step.word))
            continue;
        step.clicks = bool(fields >> step.x >> step.y);
        steps.push_back(step);
    }
    return steps;
}

long environmentNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The process's peak resident memory (VmHWM) in kB; 0 when unknown.
long peakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The logical screen lies in the middle of the window at the largest scale
// that keeps its aspect, as the engine shows it.
SDL_Point windowPoint(SDL_Window* window, int x, int y)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const float scale = std::min(float(width) / kLogicalSize.x, float(height) / kLogicalSize.y);
    return {int((float(width) - kLogicalSize.x * scale) * 0.5f + float(x) * scale),
            int((float(height) - kLogicalSize.y * scale) * 0.5f + float(y) * scale)};
}

// A move there, and a press and a release on the frames after.
void clickStep(int frame, SDL_Point point)
{
    SDL_Event event{};
    if (frame == 0)
    {
        event.type = SDL_MOUSEMOTION;
        event.motion.x = point.x;
        event.motion.y = point.y;
    }
    else
    {
        event.type = frame == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = frame == 1 ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = point.x;
        event.button.y = point.y;
    }
    SDL_PushEvent(&event);
}

class FrameCounter
{
public:
    const PollEvent pollEvent = reinterpret_cast<PollEvent>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    const OpenRead openRead = reinterpret_cast<OpenRead>(dlsym(RTLD_NEXT, "PHYSFS_openRead"));
    const MouseState mouseState = reinterpret_cast<MouseState>(dlsym(RTLD_NEXT, "SDL_GetMouseState"));

    // Main thread: where the last click moved the pointer, if one did.
    std::optional<SDL_Point> pointer() const { return pointer_; }

    // Any thread: the program's loader threads open files too.
    void onOpen(const char* path)
    {
        opens_.fetch_add(1, std::memory_order_relaxed);
        const long step = step_.load(std::memory_order_acquire);
        if (path == nullptr || step >= long(steps_.size()) ||
            std::string_view(path).find(steps_[step].word) == std::string_view::npos)
            return;
        // A thread that read an earlier step must not take a later one back.
        long reached = reached_.load(std::memory_order_relaxed);
        while (reached < step && !reached_.compare_exchange_weak(reached, step, std::memory_order_release))
        {
        }
    }

    void afterFrame(SDL_Window* window)
    {
        switch (phase_)
        {
        case Phase::Reaching:
            reach();
            break;
        case Phase::Resting:
            rest();
            break;
        case Phase::Clicking:
            click(window);
            break;
        case Phase::Timing:
            time(window);
            break;
        case Phase::Done:
            break;
        }
    }

private:
    enum class Phase
    {
        Reaching,
        Resting,
        Clicking,
        Timing,
        Done
    };

    void reach()
    {
        const long step = step_.load(std::memory_order_relaxed);
        if (step == long(steps_.size()) || reached_.load(std::memory_order_acquire) == step)
        {
            if (step < long(steps_.size()))
                note("screen " + steps_[step].word);
            phase_ = Phase::Resting;
            quietFrames_ = 0;
        }
        else if (step == 0 && ++framesSinceKey_ >= kKeyEveryFrames)
        {
            pushSpaceKeyPress();
            framesSinceKey_ = 0;
        }
    }

    void rest()
    {
        const long opens = opens_.load(std::memory_order_relaxed);
        if (opens != opensSeen_ || quietFrames_ == 0)
        {
            opensSeen_ = opens;
            quietFrames_ = 0;
            quietSince_ = Clock::now();
        }
        ++quietFrames_;
        if (quietFrames_ < kQuietFrames ||
            std::chrono::duration<double>(Clock::now() - quietSince_).count() < kQuietSeconds)
            return;
        const long step = step_.load(std::memory_order_relaxed);
        if (step == long(steps_.size()))
        {
            phase_ = Phase::Timing;
            start_ = Clock::now();
            startCpu_ = processCpuSeconds();
            return;
        }
        note("rest " + steps_[step].word);
        if (steps_[step].clicks)
        {
            phase_ = Phase::Clicking;
            clickFrame_ = 0;
        }
        else
            nextStep();
    }

    void click(SDL_Window* window)
    {
        const Step& step = steps_[step_.load(std::memory_order_relaxed)];
        pointer_ = windowPoint(window, step.x, step.y);
        clickStep(clickFrame_, *pointer_);
        if (++clickFrame_ == 3)
            nextStep();
    }

    void nextStep()
    {
        step_.fetch_add(1, std::memory_order_release);
        phase_ = Phase::Reaching;
    }

    void time(SDL_Window* window)
    {
        if (++timedFrames_ < frames_)
            return;
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        const double cpuSeconds = processCpuSeconds() - startCpu_;
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        char line[200];
        std::snprintf(line, sizeof line, "timed %ld %.9f %.9f %d %d %ld", timedFrames_, seconds, cpuSeconds, width,
                      height, peakResidentKilobytes());
        note(line);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        phase_ = Phase::Done;
    }

    void note(const std::string& line) const
    {
        if (report_ == nullptr)
            return;
        if (std::FILE* file = std::fopen(report_, "a"))
        {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }

    const std::vector<Step> steps_ = stepsFromEnvironment();
    const long frames_ = environmentNumber("ORB_FRAME_COUNTER_FRAMES", 300);
    const char* const report_ = std::getenv("ORB_FRAME_COUNTER_REPORT");

    std::atomic<long> step_{0};
    std::atomic<long> reached_{-1};
    std::atomic<long> opens_{0};

    Phase phase_ = Phase::Reaching;
    long framesSinceKey_ = 0;
    long opensSeen_ = 0;
    long quietFrames_ = 0;
    Clock::time_point quietSince_;
    int clickFrame_ = 0;
    std::optional<SDL_Point> pointer_;
    long timedFrames_ = 0;
    Clock::time_point start_;
    double startCpu_ = 0.0;
};

FrameCounter& counter()
{
    static FrameCounter instance;
    return instance;
}
}

extern "C" int SDL_PollEvent(SDL_Event* event)
{
    FrameCounter& frames = counter();
    const int polled = frames.pollEvent != nullptr ? frames.pollEvent(event) : 0;
    // Every waiting event taken: the frame goes on to be drawn.
    if (polled == 0 && event != nullptr)
        if (SDL_Window* window = SDL_GL_GetCurrentWindow())
            frames.afterFrame(window);
    return polled;
}

extern "C" PHYSFS_File* PHYSFS_openRead(const char* path)
{
    FrameCounter& frames = counter();
    frames.onOpen(path);
    return frames.openRead != nullptr ? frames.openRead(path) : nullptr;
}

extern "C" Uint32 SDL_GetMouseState(int* x, int* y)
{
    FrameCounter& frames = counter();
    const Uint32 buttons = frames.mouseState != nullptr ? frames.mouseState(x, y) : 0;
    if (const std::optional<SDL_Point> pointer = frames.pointer())
    {
        if (x != nullptr)
            *x = pointer->x;
        if (y != nullptr)
            *y = pointer->y;
    }
    return buttons;
}
