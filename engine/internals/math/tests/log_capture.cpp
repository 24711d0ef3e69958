/*
 * Feeds logged messages to the current LogCapture. The constructor connects the shared client on
 * first use and then makes the new object current; the destructor clears the pointer, after which
 * messages are dropped. Captures are meant to follow one another, not to nest, because the pointer
 * remembers no earlier capture.
 */
#include "log_capture.h"

#include "logger/global_config.h"
#include "logger/logger.h"
#include "logger/logger_client.h"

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
    static std::once_flag once;
    std::call_once(once, [] {
        GlobalConfig::initialize(false, true);
        Logger::instance().connect(new CaptureClient, LogLevel::Debug);
    });
}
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

// The function name is matched as a prefix with nothing closing it, so the empty default accepts a
// failed check from whichever function the line names.
bool LogCapture::hasFailedCheck(const std::string& condition, const std::string& function) const
{
    const std::string check = "!!! debug check (" + condition + ") failed at ";
    const std::string place = "(function " + function;
    for (const std::string& line : lines_)
        if (line.find(check) != std::string::npos && line.find(place) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::hasNoEntry() const
{
    return hasFailedCheck("noentry");
}
