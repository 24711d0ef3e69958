#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace WindowBench
{
// Times the CPU over the timed iterations (frames, mostly) and reports it per
// iteration in milliseconds as counters both sides of a pair carry: "cpu", the whole
// process's (the graphics driver rasterises on threads of its own, and the
// engine loads on its own), and "main_thread_cpu_ms", the calling thread's.
// Unlike wall time, neither grows with the load of a shared machine.
class FrameCpu
{
public:
    explicit FrameCpu(benchmark::State& state)
        : state_(state), processStart_(seconds(CLOCK_PROCESS_CPUTIME_ID)),
          threadStart_(seconds(CLOCK_THREAD_CPUTIME_ID))
    {
    }
    ~FrameCpu()
    {
        report("cpu", seconds(CLOCK_PROCESS_CPUTIME_ID) - processStart_);
        report("main_thread_cpu_ms", seconds(CLOCK_THREAD_CPUTIME_ID) - threadStart_);
    }
    FrameCpu(const FrameCpu&) = delete;
    FrameCpu& operator=(const FrameCpu&) = delete;

private:
    static double seconds(clockid_t clock)
    {
        timespec now{};
        clock_gettime(clock, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }

    void report(const char* name, double seconds)
    {
        state_.counters[name] = benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
    }

    benchmark::State& state_;
    double processStart_;
    double threadStart_;
};
} // namespace WindowBench
