#pragma once

#include "engine/internals/logger/logger_client.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// Records every line the logger hands it, from any thread. The logger keeps
// its clients for the whole run, so each maximum level gets one client,
// connected on first use.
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

    static CapturingClient& atLevel(int maximumLevel);

    void onMessage(int level, int line, const char* fileName, const char* functionName, const char* message) override;

    std::vector<Line> lines() const;
    std::vector<std::string> messages() const;
    void clear();

    // Counts every line received, cleared ones too, so a mark taken now
    // still finds the later lines after a clear.
    std::size_t received() const;
    std::vector<Line> linesSince(std::size_t mark) const;

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::size_t cleared_ = 0;
};
