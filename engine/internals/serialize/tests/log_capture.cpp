/*
 * Hands logger messages to the LogCapture that is currently alive, so that tests can search them.
 * One client stays connected and appends to whatever currentCapture points at, dropping messages
 * while it is null. The constructor sets that pointer and the destructor clears it without
 * restoring an earlier one, so captures don't nest.
 */
#include "log_capture.h"

#include "logger/global_config.h"
#include "logger/logger.h"
#include "logger/logger_client.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
LogCapture* currentCapture = nullptr;

class CaptureClient : public LoggerClient
{
public:
    void onMessage(int, int, const char*, const char*, const char* message) override
    {
        if (currentCapture)
            currentCapture->append(message);
    }
};

void connectCaptureClientOnce()
{
    // Reached from the environment and from every capture; a second client would append each
    // message twice.
    static std::once_flag once;
    std::call_once(once, [] {
        GlobalConfig::initialize(false, true);
        Logger::instance().connect(new CaptureClient, LogLevel::Debug);
    });
}

// Logging before the start-up options exist throws, so every test of this
// program runs with logging on, captured or not.
class LoggingEnvironment : public testing::Environment
{
public:
    void SetUp() override { connectCaptureClientOnce(); }
};

[[maybe_unused]] testing::Environment* const loggingEnvironment =
    testing::AddGlobalTestEnvironment(new LoggingEnvironment);
}

LogCapture::LogCapture()
{
    connectCaptureClientOnce();
    currentCapture = this;
}

LogCapture::~LogCapture()
{
    currentCapture = nullptr;
}

bool LogCapture::contains(const std::string& text) const
{
    for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::hasFailedCheck(const std::string& condition) const
{
    return contains("!!! debug check (" + condition + ") failed at ");
}
