#include "journal.h"

#include "logger/global_config.h"
#include "logger/logger.h"
#include "logger/logger_client.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Journal
{
std::vector<std::string>& entries()
{
    static std::vector<std::string> list;
    return list;
}

void clear()
{
    entries().clear();
}

void add(std::string entry)
{
    entries().push_back(std::move(entry));
}
}

namespace FailedChecks
{
std::vector<std::string>& messages()
{
    static std::vector<std::string> list;
    return list;
}

void clear()
{
    messages().clear();
}

bool contains(const std::string& condition)
{
    const std::string needle = "debug check (" + condition + ")";
    return std::any_of(messages().begin(), messages().end(),
                       [&](const std::string& m) { return m.find(needle) != std::string::npos; });
}
}

namespace
{
class FailedCheckCollector : public LoggerClient
{
public:
    void onMessage(int level, int, const char*, const char*, const char* message) override
    {
        if (level == LogLevel::Alert)
            FailedChecks::messages().emplace_back(message);
    }
};

// Logging on, with the failed checks collected, for the whole run.
class LoggingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        GlobalConfig::initialize(false, true);
        Logger::instance().connect(new FailedCheckCollector, LogLevel::Alert);
    }
    void TearDown() override { GlobalConfig::shutdown(); }
};

::testing::Environment* const loggingEnvironment = ::testing::AddGlobalTestEnvironment(new LoggingEnvironment);
}
