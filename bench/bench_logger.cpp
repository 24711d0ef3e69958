// What logging costs the code around it: a passing check, a message with
// logging off and on, and a CRC key, each beside plain code doing the same
// work without the engine: a branch on the condition, a message behind a
// switch read at every call, the line formatted with its prefix and handed to
// the same dropping client under a lock, zlib's CRC-32 and a copy of the text.
//
// BM_Engine_<path> is the engine, BM_Bare_<path> its baseline. Repetitions run
// interleaved in random order; the last lines give the ratios of the medians:
//   ratio logger_<passing_check|message_off|message_on|crc_key> wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <mutex>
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

void BM_Engine_PassingCheck(benchmark::State& state)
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
BENCHMARK(BM_Engine_PassingCheck);

void BM_Bare_PassingCheck(benchmark::State& state)
{
    int value = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        if (!(value > 0))
            std::fprintf(stderr, "check (value > 0) failed at %s, line %d\n", __FILE__, __LINE__);
    }
}
BENCHMARK(BM_Bare_PassingCheck);

void BM_Engine_MessageOff(benchmark::State& state)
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
BENCHMARK(BM_Engine_MessageOff);

// The plain switch, read at every message as a flag set at start-up would be.
bool plainLoggingOn = false;

// A line formatted with its prefix and handed to a client under a lock.
void plainMessage(LoggerClient& client, std::mutex& mutex, const std::string& prefix, int value)
{
    char line[Logger::LineBufferSize];
    std::memcpy(line, prefix.c_str(), prefix.size() + 1);
    std::snprintf(line + prefix.size(), sizeof(line) - prefix.size(), "value %d", value);
    std::lock_guard lock(mutex);
    client.onMessage(LogLevel::Info, __LINE__, __FILE__, __func__, line);
}

// The baseline's message: only while the switch is on.
void plainMessages(benchmark::State& state, bool on, const std::string& prefix)
{
    DroppingClient dropping;
    LoggerClient* client = &dropping;
    benchmark::DoNotOptimize(client); // called through its table, as the logger does
    std::mutex mutex;
    plainLoggingOn = on;
    int value = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        if (plainLoggingOn)
            plainMessage(*client, mutex, prefix, value);
    }
}

void BM_Bare_MessageOff(benchmark::State& state)
{
    plainMessages(state, false, "");
}
BENCHMARK(BM_Bare_MessageOff);

void BM_Engine_MessageOn(benchmark::State& state)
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
BENCHMARK(BM_Engine_MessageOn);

void BM_Bare_MessageOn(benchmark::State& state)
{
    plainMessages(state, true, "Location : ");
}
BENCHMARK(BM_Bare_MessageOn);

const std::string keyText = "game/minigames/assembly_room_door/reactives/no_matches";

void BM_Engine_CrcKey(benchmark::State& state)
{
    for (auto _ : state)
    {
        CrcString key(keyText);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_Engine_CrcKey);

struct PlainKey
{
    uLong crc;
    std::string text;
};

void BM_Bare_CrcKey(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlainKey key{crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(keyText.data()), keyText.size()),
                     keyText};
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_Bare_CrcKey);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"logger_passing_check", "BM_Engine_PassingCheck", "BM_Bare_PassingCheck"},
                                          {"logger_message_off", "BM_Engine_MessageOff", "BM_Bare_MessageOff"},
                                          {"logger_message_on", "BM_Engine_MessageOn", "BM_Bare_MessageOn"},
                                          {"logger_crc_key", "BM_Engine_CrcKey", "BM_Bare_CrcKey"}},
                                         9);
}
