#pragma once

#include <string>
#include <vector>

// The switches of the command line: "/dev" and "/nodev" set and clear the
// developer flag, "/log" and "/nolog" the logging flag; a later switch wins
// over an earlier one, and other words are ignored.
struct StartupOptions
{
    bool devMode = false;
    bool logsEnabled = false;

    static StartupOptions parse(const std::vector<std::string>& words);
};
