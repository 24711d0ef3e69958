#pragma once

#include "engine/internals/logger/function_name.h"
#include "engine/internals/logger/logger_client.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Message levels; everything above Info, and anything negative, prints as Debug.
namespace LogLevel
{
constexpr int Emergency = 0;
constexpr int Alert = 1; // failed checks and unreachable branches
constexpr int Critical = 2;
constexpr int Error = 3;
constexpr int Warning = 4;
constexpr int Notice = 5;
constexpr int Info = 6;
constexpr int Debug = 7;
}

// The process-wide logger. A message is head() followed at once by message()
// on its result, on one thread. The text is formatted before the mutex is
// taken, so a message's arguments may log or push prefixes themselves; the
// mutex is held only while the clients write, so a client must never log.
class Logger
{
public:
    static constexpr std::size_t LineBufferSize = 10240;

    // The header of one message, kept apart from the logger so that a message
    // logged while the arguments of another are evaluated cannot replace it.
    class Head
    {
    public:
        void message(const char* format, ...) __attribute__((format(printf, 2, 3)));

        Head(const Head&) = delete;
        Head& operator=(const Head&) = delete;

    private:
        friend class Logger;
        Head(Logger* logger, int level, int line, const char* fileName, const char* functionName)
            : logger_(logger), level_(level), line_(line), fileName_(fileName), functionName_(functionName)
        {
        }

        Logger* logger_; // null when logging is off
        int level_;
        int line_;
        const char* fileName_;
        const char* functionName_;
    };

    static Logger& instance();

    static char levelLetter(int level);

    Head head(int level, int line, const char* fileName, const char* functionName);

    // Takes ownership; clients are connected at start-up while no other thread logs.
    void connect(LoggerClient* client, int maximumLevel);

    void pushPrefix(const char* text);
    void popPrefix();

    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    struct PrefixStack
    {
        std::string prefix_;
        std::vector<unsigned> tokenPositions_;
    };

    Logger() = default;

    PrefixStack& stackOfThisThread();
    void deliver(int level, int line, const char* fileName, const char* functionName, const char* text);

    std::mutex mutex_;
    std::vector<std::pair<int, std::unique_ptr<LoggerClient>>> clients_;
    std::map<std::thread::id, PrefixStack> stacks_;
};

// Puts a printf-formatted prefix in front of the calling thread's messages
// for as long as it lives.
class LoggerPrefix
{
public:
    explicit LoggerPrefix(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ~LoggerPrefix();
    LoggerPrefix(const LoggerPrefix&) = delete;
    LoggerPrefix& operator=(const LoggerPrefix&) = delete;
};

#define ORB_LOGGER_HEAD(level)                                                                                         \
    static constexpr ::LoggerDetail::FunctionName orbLogFunctionName_(__PRETTY_FUNCTION__);                            \
    ::Logger::instance().head((level), __LINE__, __FILE__, orbLogFunctionName_.text)

// ORB_LOG(level, format, ...): one printf-style message.
#define ORB_LOG(level, ...)                                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        ORB_LOGGER_HEAD(level).message(__VA_ARGS__);                                                                   \
    } while (0)

#define ORB_LOG_CRITICAL(...) ORB_LOG(::LogLevel::Critical, __VA_ARGS__)
#define ORB_LOG_ERROR(...) ORB_LOG(::LogLevel::Error, __VA_ARGS__)
#define ORB_LOG_WARNING(...) ORB_LOG(::LogLevel::Warning, __VA_ARGS__)
#define ORB_LOG_NOTICE(...) ORB_LOG(::LogLevel::Notice, __VA_ARGS__)
#define ORB_LOG_INFO(...) ORB_LOG(::LogLevel::Info, __VA_ARGS__)
#define ORB_LOG_DEBUG(...) ORB_LOG(::LogLevel::Debug, __VA_ARGS__)

// A failed check is logged at level 1 and execution goes on.
#define ORB_CHECK(condition) ORB_CHECK_AS(condition, #condition)

// The same, reporting text for the condition: the check's established
// wording where the code tests it in another form.
#define ORB_CHECK_AS(condition, shown)                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
        {                                                                                                              \
            ORB_LOGGER_HEAD(::LogLevel::Alert)                                                                         \
                .message("!!! debug check (%s) failed at %s, line %d (function %s) !!!", shown, __FILE__, __LINE__,    \
                         orbLogFunctionName_.text);                                                                    \
        }                                                                                                              \
    } while (0)

// Marks a branch that must never be reached.
#define ORB_NOENTRY()                                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        ORB_LOGGER_HEAD(::LogLevel::Alert)                                                                             \
            .message("!!! debug check (noentry) failed at %s, line %d (function %s) !!!", __FILE__, __LINE__,          \
                     orbLogFunctionName_.text);                                                                        \
    } while (0)
