#pragma once

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <string>
#include <vector>

// The lines logged at the error level or more severe.
inline std::vector<std::string> loggedErrors(const LogCapture& log)
{
    std::vector<std::string> errors;
    for (int level = LogLevel::Emergency; level <= LogLevel::Error; ++level)
        for (const std::string& line : log.messagesAtLevel(level))
            errors.push_back(line);
    return errors;
}
