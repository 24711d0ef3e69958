#pragma once

#include "logger/global_config.h"
#include "logger/logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records every line the logger hands it. The logger keeps its clients for
// the whole run, so each maximum level gets one client, connected on first use.
class CapturingClient : public LoggerClient
{
public:
    struct Line
    {
        int level;
        int line;
        std::string fileName;
        std::string functionName;
        std::string message;
    };

    void onMessage(int level, int line, const char* fileName, const char* functionName,
                   const char* message) override
    {
        lines.push_back({level, line, fileName, functionName, message});
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const Line& line : lines)
            texts.push_back(line.message);
        return texts;
    }

    static CapturingClient& atLevel(int maximumLevel)
    {
        static std::vector<std::pair<int, CapturingClient*>> connected;
        for (auto& [level, client] : connected)
            if (level == maximumLevel)
                return *client;
        auto* client = new CapturingClient;
        Logger::instance().connect(client, maximumLevel);
        connected.emplace_back(maximumLevel, client);
        return *client;
    }

    std::vector<Line> lines;
};

// Logging on for one test, with the capturing client's lines cleared.
class LoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalConfig::initialize(false, true);
        client().lines.clear();
    }

    void TearDown() override { GlobalConfig::shutdown(); }

    static void restartLogging(bool enabled)
    {
        GlobalConfig::shutdown();
        GlobalConfig::initialize(false, enabled);
    }

    static CapturingClient& client()
    {
        return CapturingClient::atLevel(LogLevel::Debug + 10);
    }
};
