#pragma once

// Receives finished log lines. Called with the logger's mutex held, so an
// implementation must never log itself.
class LoggerClient
{
public:
    virtual ~LoggerClient() = default;
    virtual void onMessage(int level, int line, const char* fileName, const char* functionName,
                           const char* message) = 0;
};
