#pragma once

#include "logger/global_config.h"
#include "logger/logger.h"
#include "logger/logger_client.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Switches logging on once for the test program and keeps every line, so
// tests can tell which checks and errors were reported.
class LogCapture
{
public:
    static LogCapture& instance()
    {
        static LogCapture* capture = new LogCapture();
        return *capture;
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    size_t count(const std::string& fragment) const
    {
        std::lock_guard lock(mutex_);
        return size_t(std::count_if(lines_.begin(), lines_.end(),
                                    [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
    }

private:
    class Client : public LoggerClient
    {
    public:
        explicit Client(LogCapture& owner) : owner_(owner) {}
        void onMessage(int level, int line, const char* fileName, const char* functionName,
                       const char* message) override
        {
            std::lock_guard lock(owner_.mutex_);
            owner_.lines_.emplace_back(message);
        }

    private:
        LogCapture& owner_;
    };

    LogCapture()
    {
        try {
            GlobalConfig::initialize(false, true);
        } catch (int) {
            // Already set up by another part of the test program.
        }
        Logger::instance().connect(new Client(*this), LogLevel::Debug);
    }

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
