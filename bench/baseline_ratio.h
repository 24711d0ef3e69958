#pragma once

// A main for benchmarks that measure the engine beside a bare baseline: runs
// every benchmark in repetitions interleaved at random and, once all have
// run, prints for each engine/baseline pair one line
//     ratio <pair> wall <median wall ratio> cpu <median main-thread CPU ratio>
// from the median aggregates. Options on the command line override the
// defaults given here (later flags win).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace BaselineRatio
{
struct Pair
{
    std::string name;
    std::string engine; // function names of the two benchmarks
    std::string baseline;
};

class Reporter : public benchmark::ConsoleReporter
{
public:
    explicit Reporter(std::vector<Pair> pairs)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular), pairs_(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Pair& pair : pairs_)
        {
            const auto engine = medians_.find(pair.engine);
            const auto baseline = medians_.find(pair.baseline);
            if (engine == medians_.end() || baseline == medians_.end() || baseline->second.first <= 0.0 ||
                baseline->second.second <= 0.0)
                continue;
            std::printf("ratio %s wall %.3f cpu %.3f\n", pair.name.c_str(),
                        engine->second.first / baseline->second.first, engine->second.second / baseline->second.second);
        }
        std::fflush(stdout);
    }

private:
    std::vector<Pair> pairs_;
    std::map<std::string, std::pair<double, double>> medians_; // wall, CPU
};

inline int runInterleaved(int argc, char** argv, std::vector<Pair> pairs, int repetitions)
{
    std::string repetitionFlag = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleaveFlag = "--benchmark_enable_random_interleaving=true";
    std::string aggregatesFlag = "--benchmark_display_aggregates_only=true";
    std::vector<char*> args{argv[0], repetitionFlag.data(), interleaveFlag.data(), aggregatesFlag.data()};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    Reporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
} // namespace BaselineRatio
