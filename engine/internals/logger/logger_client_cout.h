#pragma once

#include "engine/internals/logger/logger_client.h"

#include <cstdio>

// Writes "L: text" lines to a console stream, coloured per level when the
// stream is a terminal.
class LoggerClientCout : public LoggerClient
{
public:
    explicit LoggerClientCout(std::FILE* stream = stdout);

    void onMessage(int level, int line, const char* fileName, const char* functionName, const char* message) override;

    // ANSI colour sequence of a level.
    static const char* colourOf(int level);

private:
    std::FILE* stream_;
    bool colours_;
};
