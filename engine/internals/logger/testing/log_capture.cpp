/*
 * Gives tests a window on the lines recorded by the shared debug-level CapturingClient. A capture
 * holds only a reference to that client and a mark, the count received when it was made or last
 * cleared; the queries copy the lines after the mark and filter or search them. Clearing moves
 * this capture's mark and leaves the client's lines alone, so captures can overlap.
 */
#include "engine/internals/logger/testing/log_capture.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace
{
CapturingClient& clientWithLoggingOn()
{
    LogCapture::switchLoggingOn();
    return CapturingClient::atLevel(LogLevel::Debug);
}
}

// client_ is declared before mark_, so it is already bound when received() is called on it.
LogCapture::LogCapture() : client_(clientWithLoggingOn()), mark_(client_.received()) {}

LogCapture& LogCapture::instance()
{
    static LogCapture capture;
    return capture;
}

void LogCapture::switchLoggingOn()
{
    try
    {
        GlobalConfig::initialize(false, true);
    }
    catch (int)
    {
        // Already set up by another part of the test program.
    }
}

void LogCapture::clear()
{
    mark_ = client_.received();
}

std::vector<std::string> LogCapture::lines() const
{
    std::vector<std::string> texts;
    for (const CapturingClient::Line& line : client_.linesSince(mark_))
        texts.push_back(line.message);
    return texts;
}

std::vector<std::string> LogCapture::messagesAtLevel(int level) const
{
    std::vector<std::string> texts;
    for (const CapturingClient::Line& line : client_.linesSince(mark_))
        if (line.level == level)
            texts.push_back(line.message);
    return texts;
}

std::vector<std::string> LogCapture::errors() const
{
    std::vector<std::string> texts;
    // Lower numbers are graver levels, hence the comparison rather than a test for equality.
    for (const CapturingClient::Line& line : client_.linesSince(mark_))
        if (line.level <= LogLevel::Error)
            texts.push_back(line.message);
    return texts;
}

bool LogCapture::contains(const std::string& text) const
{
    return count(text) > 0;
}

std::size_t LogCapture::count(const std::string& text) const
{
    const std::vector<std::string> texts = lines();
    // Counts lines, not occurrences: a line that holds the text twice counts once.
    return std::size_t(std::count_if(texts.begin(), texts.end(),
                                     [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

bool LogCapture::hasFailedCheck(const std::string& condition, const std::string& function) const
{
    // Both parts must stand in the same line. An empty function leaves just "(function ", and a
    // given one is matched from its start, so "run" also finds "runAll".
    const std::string check = "!!! debug check (" + condition + ") failed at ";
    const std::string place = "(function " + function;
    const std::vector<std::string> texts = lines();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& line) {
        return line.find(check) != std::string::npos && line.find(place) != std::string::npos;
    });
}

bool LogCapture::hasNoEntry() const
{
    return hasFailedCheck("noentry");
}
