#include "logger/logger.h"

#include "logger/global_config.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Set between head() and message() on the thread that holds the logger's mutex.
thread_local bool holdsLoggerMutex = false;
}

Logger& Logger::instance()
{
    static Logger logger;
    return logger;
}

Logger::~Logger() = default;

char Logger::levelLetter(int level)
{
    static constexpr char letters[] = "MACEWNI";
    return level >= 0 && level < 7 ? letters[level] : 'D';
}

Logger& Logger::head(int level, int line, const char* fileName, const char* functionName)
{
    if (!GlobalConfig::instance().logsEnabled_)
        return *this;
    ORB_CHECK(fileName && functionName);
    if (!holdsLoggerMutex)
    {
        mutex_.lock();
        holdsLoggerMutex = true;
    }
    level_ = level;
    line_ = line;
    fileName_ = fileName ? fileName : "?";
    functionName_ = functionName ? functionName : "?";
    return *this;
}

void Logger::message(const char* format, ...)
{
    if (!holdsLoggerMutex)
        return; // logging was off when head() ran
    std::unique_lock lock(mutex_, std::adopt_lock);
    holdsLoggerMutex = false;

    char buffer[LineBufferSize];
    const std::string& prefix = stackOfThisThread().prefix_;
    const std::size_t prefixLength = std::min(prefix.size(), LineBufferSize - 1);
    std::memcpy(buffer, prefix.data(), prefixLength);
    buffer[prefixLength] = '\0';
    char* text = buffer + prefixLength;
    const std::size_t textCapacity = LineBufferSize - prefixLength;

    if (!format)
    {
        // Reported as a failed check of the caller, without taking the mutex again.
        std::snprintf(text, textCapacity, "!!! debug check (format) failed at %s, line %d (function %s) !!!",
                      fileName_, line_, functionName_);
        deliver(LogLevel::Alert, buffer);
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, textCapacity, format, arguments);
    va_end(arguments);
    deliver(level_, buffer);
}

void Logger::deliver(int level, const char* line)
{
    for (const auto& [maximumLevel, client] : clients_)
        if (maximumLevel >= level)
            client->onMessage(level, line_, fileName_, functionName_, line);
}

void Logger::connect(LoggerClient* client, int maximumLevel)
{
    ORB_CHECK(GlobalConfig::instance().logsEnabled_);
    clients_.emplace_back(maximumLevel, std::unique_ptr<LoggerClient>(client));
}

Logger::PrefixStack& Logger::stackOfThisThread()
{
    return stacks_[std::this_thread::get_id()];
}

void Logger::pushPrefix(const char* text)
{
    PrefixStack* found;
    {
        std::lock_guard lock(mutex_);
        found = &stackOfThisThread();
    }
    // Only this thread touches its own stack; the map itself is guarded above.
    PrefixStack& stack = *found;
    stack.tokenPositions_.push_back(static_cast<unsigned>(stack.prefix_.size()));
    stack.prefix_ += text ? text : "";
    stack.prefix_ += " : ";
}

void Logger::popPrefix()
{
    PrefixStack* found;
    {
        std::lock_guard lock(mutex_);
        found = &stackOfThisThread();
    }
    PrefixStack& stack = *found;
    ORB_CHECK(!stack.tokenPositions_.empty());
    if (stack.tokenPositions_.empty())
        return;
    stack.prefix_.resize(stack.tokenPositions_.back());
    stack.tokenPositions_.pop_back();
}

LoggerPrefix::LoggerPrefix(const char* format, ...)
{
    if (!GlobalConfig::instance().logsEnabled_)
        return;
    ORB_CHECK(format);
    char text[Logger::LineBufferSize] = "";
    if (format)
    {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
    }
    Logger::instance().pushPrefix(text);
}

LoggerPrefix::~LoggerPrefix()
{
    if (GlobalConfig::instance().logsEnabled_)
        Logger::instance().popPrefix();
}
