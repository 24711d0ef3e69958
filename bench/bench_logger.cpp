#include "logger/global_config.h"
#include "logger/logger.h"
#include "tinyxml_ext/crc_string.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Takes the lines and drops them, so the logger's own work is what is measured.
class DroppingClient : public LoggerClient
{
public:
    void onMessage(int, int, const char*, const char*, const char* message) override
    {
        benchmark::DoNotOptimize(message);
    }
};

void startLogging(bool enabled)
{
    static bool connected = false;
    GlobalConfig::initialize(false, enabled);
    if (enabled && !connected)
    {
        Logger::instance().connect(new DroppingClient, LogLevel::Debug);
        connected = true;
    }
}

// Baseline: the condition a check tests, without any check around it.
void BM_ConditionAlone(benchmark::State& state)
{
    int value = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        const bool ok = value > 0;
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ConditionAlone);

void BM_PassingCheck(benchmark::State& state)
{
    startLogging(true);
    int value = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        ORB_CHECK(value > 0);
    }
    GlobalConfig::shutdown();
}
BENCHMARK(BM_PassingCheck);

void BM_MessageWithLoggingOff(benchmark::State& state)
{
    startLogging(false);
    int value = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        ORB_LOG_INFO("value %d", value);
    }
    GlobalConfig::shutdown();
}
BENCHMARK(BM_MessageWithLoggingOff);

void BM_MessageWithLoggingOn(benchmark::State& state)
{
    startLogging(true);
    {
        LoggerPrefix prefix("Location");
        int value = 1;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(value);
            ORB_LOG_INFO("value %d", value);
        }
    }
    GlobalConfig::shutdown();
}
BENCHMARK(BM_MessageWithLoggingOn);

// Baseline for the key: copying the text alone.
void BM_StringCopy(benchmark::State& state)
{
    const std::string text = "game/minigames/assembly_room_door/reactives/no_matches";
    for (auto _ : state)
    {
        std::string copy(text);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_StringCopy);

void BM_CrcStringKey(benchmark::State& state)
{
    const std::string text = "game/minigames/assembly_room_door/reactives/no_matches";
    for (auto _ : state)
    {
        CrcString key(text);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_CrcStringKey);
}
