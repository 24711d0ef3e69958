#pragma once

#include "engine/internals/logger/logger_client.h"

#include <ctime>
#include <fstream>
#include <ostream>

// Appends "HH:MM:SS - L: text" lines to a file, flushed line by line. A file
// that does not open drops every line.
class LoggerClientFile : public LoggerClient
{
public:
    explicit LoggerClientFile(const char* path);

    void onMessage(int level, int line, const char* fileName, const char* functionName, const char* message) override;

    static void writeLine(std::ostream& out, const std::tm& localTime, int level, const char* message);

private:
    std::ofstream file_;
};
