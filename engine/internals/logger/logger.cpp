/*
 * Carries a message from the log macros to the connected clients. head() reads GlobalConfig, so
 * that record must exist before anything logs; message() puts the thread's prefix and the text
 * into one buffer, and deliver() hands it to the clients under the mutex. LoggerPrefix pushes and
 * pops the prefix of its own thread.
 */
#include "engine/internals/logger/logger.h"

#include "engine/internals/logger/global_config.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

Logger& Logger::instance()
{
    static Logger logger;
    return logger;
}

Logger::~Logger() = default;

char Logger::levelLetter(int level)
{
    static constexpr char letters[] = "MACEWNI";
    // Level 3 gives 'E', while 7 and -1 give 'D'; index 7 would be the terminating zero.
    return level >= 0 && level < 7 ? letters[level] : 'D';
}

Logger::Head Logger::head(int level, int line, const char* fileName, const char* functionName)
{
    if (!GlobalConfig::instance().logsEnabled_)
        return Head(nullptr, level, line, fileName, functionName);
    // A failure calls head() again, but with real names, so the recursion ends there.
    ORB_CHECK(fileName && functionName);
    return Head(this, level, line, fileName ? fileName : "?", functionName ? functionName : "?");
}

void Logger::Head::message(const char* format, ...)
{
    if (!logger_)
        return; // logging was off when head() ran

    char buffer[LineBufferSize];
    const std::string& prefix = logger_->stackOfThisThread().prefix_;
    // Leaves room for the terminator: a prefix of 10239 characters or more makes textCapacity 1,
    // and the text is dropped.
    const std::size_t prefixLength = std::min(prefix.size(), LineBufferSize - 1);
    std::memcpy(buffer, prefix.data(), prefixLength);
    buffer[prefixLength] = '\0';
    char* text = buffer + prefixLength;
    const std::size_t textCapacity = LineBufferSize - prefixLength;

    if (!format)
    {
        // Reported as a failed check of the caller.
        std::snprintf(text, textCapacity, "!!! debug check (format) failed at %s, line %d (function %s) !!!", fileName_,
                      line_, functionName_);
        logger_->deliver(LogLevel::Alert, line_, fileName_, functionName_, buffer);
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, textCapacity, format, arguments);
    va_end(arguments);
    logger_->deliver(level_, line_, fileName_, functionName_, buffer);
}

void Logger::deliver(int level, int line, const char* fileName, const char* functionName, const char* text)
{
    std::lock_guard lock(mutex_);
    for (const auto& [maximumLevel, client] : clients_)
        if (maximumLevel >= level)
            client->onMessage(level, line, fileName, functionName, text);
}

void Logger::connect(LoggerClient* client, int maximumLevel)
{
    ORB_CHECK(GlobalConfig::instance().logsEnabled_);
    clients_.emplace_back(maximumLevel, std::unique_ptr<LoggerClient>(client));
}

Logger::PrefixStack& Logger::stackOfThisThread()
{
    // Stacks are never removed while the logger lives, so a thread looks its
    // own up once; only that thread ever changes it.
    thread_local PrefixStack* stack = nullptr;
    if (!stack)
    {
        // Guards the map while threads add entries; std::map keeps the pointer valid when others
        // are added. The mutex is not recursive, so a caller must not hold it here.
        std::lock_guard lock(mutex_);
        stack = &stacks_[std::this_thread::get_id()];
    }
    return *stack;
}

void Logger::pushPrefix(const char* text)
{
    PrefixStack& stack = stackOfThisThread();
    // Remembers the length to cut back to: pushing a and then b records 0 and 4, and one pop turns
    // "a : b : " into "a : ".
    stack.tokenPositions_.push_back(static_cast<unsigned>(stack.prefix_.size()));
    stack.prefix_ += text ? text : "";
    stack.prefix_ += " : ";
}

void Logger::popPrefix()
{
    PrefixStack& stack = stackOfThisThread();
    ORB_CHECK(!stack.tokenPositions_.empty());
    // The check only logs, and back() on an empty vector is undefined.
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
    // Starts empty so that a null format still pushes an entry for the destructor to pop.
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
    // The flag must be the same as at construction, or pushes and pops no longer match.
    if (GlobalConfig::instance().logsEnabled_)
        Logger::instance().popPrefix();
}
