#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The real program run in a child process, in this process's environment
// with some variables set or removed (nullopt), its standard error kept in
// a file. A child still running at the end is killed.
class ProgramRun
{
public:
    using Environment = std::map<std::string, std::optional<std::string>>;

    ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& words,
               const Environment& environment, const std::filesystem::path& errorsFile);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Waits until the program catches SIGTERM, which it does once its window
    // system is up; false when it ended or the time ran out first.
    bool waitUntilRunning(std::chrono::milliseconds limit);
    void terminate();
    // The exit status; -1 when it died of a signal or did not end in time.
    int wait(std::chrono::milliseconds limit);
    std::string errors() const;

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    std::optional<int> rawStatus_;
    std::filesystem::path errorsFile_;
};

// A copy of the program in the folder (a hard link where the file system
// allows), beside a link to the data folder's "resources" when one is given,
// so that its "logs" folder is the caller's own.
std::filesystem::path installProgramCopy(const std::filesystem::path& program, const std::filesystem::path& folder,
                                         const std::optional<std::filesystem::path>& dataFolder);
