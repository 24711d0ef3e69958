/*
 * Appends each message to a log file under the local time of day. The constructor opens the file
 * once; onMessage reads the clock and leaves the formatting to writeLine, which takes any stream
 * and time.
 */
#include "engine/internals/logger/logger_client_file.h"

#include "engine/internals/logger/logger.h"

LoggerClientFile::LoggerClientFile(const char* path)
{
    ORB_CHECK(path);
    // Append mode keeps what earlier runs wrote. A null path leaves the stream failed, so
    // onMessage drops its lines.
    if (path)
        file_.open(path, std::ios::out | std::ios::app);
    else
        file_.setstate(std::ios::failbit);
}

void LoggerClientFile::onMessage(int level, int, const char*, const char*, const char* message)
{
    // Runs under the logger's mutex: bad input is mended here, never logged.
    if (!file_)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    writeLine(file_, localTime, level, message ? message : "?");
}

void LoggerClientFile::writeLine(std::ostream& out, const std::tm& localTime, int level, const char* message)
{
    char timeOfDay[16];
    std::strftime(timeOfDay, sizeof(timeOfDay), "%H:%M:%S", &localTime);
    out << timeOfDay << " - " << Logger::levelLetter(level) << ": " << message << '\n';
    out.flush();
}
