#pragma once

#include <string>
#include <vector>

// Collects the lines logged while it lives. The first capture switches
// logging on for the whole test program and connects one client that feeds
// whichever capture is current.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Whether some line reports this failed check, in this function when one is given.
    bool hasFailedCheck(const std::string& condition, const std::string& function = {}) const;
    bool hasNoEntry() const;

    void append(const char* line) { lines_.emplace_back(line); }

private:
    std::vector<std::string> lines_;
};
