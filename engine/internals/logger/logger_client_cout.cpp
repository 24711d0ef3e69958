/*
 * Turns a finished message into one console line: the level's letter, a colon and the text, set
 * between a colour sequence and a reset when the stream is a terminal. Whether it is one is tested
 * once, at construction, and each message follows that answer.
 */
#include "engine/internals/logger/logger_client_cout.h"

#include "engine/internals/logger/logger.h"

#include <unistd.h>

namespace
{
constexpr const char* brightRed = "\033[91m";
constexpr const char* brightYellow = "\033[93m";
constexpr const char* brightCyan = "\033[96m";
constexpr const char* darkGrey = "\033[90m";
constexpr const char* lightGrey = "\033[37m";
constexpr const char* resetColour = "\033[0m";
}

// A null stream is ruled out before fileno, which needs a real one.
LoggerClientCout::LoggerClientCout(std::FILE* stream) : stream_(stream), colours_(stream && isatty(fileno(stream))) {}

const char* LoggerClientCout::colourOf(int level)
{
    switch (level)
    {
    case LogLevel::Emergency:
    case LogLevel::Alert:
    case LogLevel::Error:
        return brightRed;
    case LogLevel::Critical:
        return brightYellow;
    case LogLevel::Warning:
        return brightCyan;
    case LogLevel::Info:
        return lightGrey;
    default:
        return darkGrey;
    }
}

void LoggerClientCout::onMessage(int level, int, const char*, const char*, const char* message)
{
    // Runs under the logger's mutex: bad input is mended here, never logged.
    if (!stream_)
        return;
    if (colours_)
        std::fputs(colourOf(level), stream_);
    std::fputc(Logger::levelLetter(level), stream_);
    std::fputs(": ", stream_);
    std::fputs(message ? message : "?", stream_);
    // Resetting before the newline keeps the colour from running into whatever is printed next.
    if (colours_)
        std::fputs(resetColour, stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
}
