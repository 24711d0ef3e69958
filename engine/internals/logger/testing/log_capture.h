#pragma once

#include "engine/internals/logger/testing/capturing_client.h"

#include <cstddef>
#include <string>
#include <vector>

// The lines logged since it was made or last cleared. Making one switches
// logging on for the rest of the test program unless something already did.
class LogCapture
{
public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // One capture for the whole program, for fixtures that clear it per test.
    static LogCapture& instance();
    static void switchLoggingOn();

    void clear();

    std::vector<std::string> lines() const;
    std::vector<std::string> messagesAtLevel(int level) const;
    // The messages logged as errors or worse, failed checks included.
    std::vector<std::string> errors() const;
    // Whether some line contains the text.
    bool contains(const std::string& text) const;
    // How many lines contain the text.
    std::size_t count(const std::string& text) const;
    // Whether some line reports this failed check, in this function when one is given.
    bool hasFailedCheck(const std::string& condition, const std::string& function = {}) const;
    bool hasNoEntry() const;

private:
    CapturingClient& client_;
    std::size_t mark_;
};
