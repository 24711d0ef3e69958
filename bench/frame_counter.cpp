// Preloaded into a program (LD_PRELOAD) to time its frames from outside: it
// wraps SDL_GL_SwapWindow, lets ORB_FRAME_COUNTER_WARMUP frames pass, times
// the next ORB_FRAME_COUNTER_FRAMES, writes "<frames> <seconds>" to the file
// ORB_FRAME_COUNTER_REPORT and asks the program to quit as a signal would.
#include <SDL.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
using Clock = std::chrono::steady_clock;
using SwapWindow = void (*)(SDL_Window*);

long environmentNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

struct FrameCounter
{
    const long warmup = environmentNumber("ORB_FRAME_COUNTER_WARMUP", 100);
    const long frames = environmentNumber("ORB_FRAME_COUNTER_FRAMES", 1000);
    const char* const report = std::getenv("ORB_FRAME_COUNTER_REPORT");
    const SwapWindow swap = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    long swaps = 0;
    Clock::time_point start;

    void afterSwap()
    {
        ++swaps;
        if (swaps == warmup)
            start = Clock::now();
        if (swaps != warmup + frames)
            return;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (report != nullptr)
        {
            if (std::FILE* file = std::fopen(report, "w"))
            {
                std::fprintf(file, "%ld %.9f\n", frames, seconds);
                std::fclose(file);
            }
        }
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
};

FrameCounter& counter()
{
    static FrameCounter instance;
    return instance;
}
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    FrameCounter& frames = counter();
    if (frames.swap != nullptr)
        frames.swap(window);
    frames.afterSwap();
}
