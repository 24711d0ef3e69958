/*
 * Reads the switches from left to right by exact, case-sensitive match: "/dev /log /nodev" leaves
 * developer mode off and logging on.
 */
#include "game/src/pc/startup_options.h"

StartupOptions StartupOptions::parse(const std::vector<std::string>& words)
{
    StartupOptions options;
    for (const std::string& word : words)
    {
        if (word == "/dev")
            options.devMode = true;
        else if (word == "/nodev")
            options.devMode = false;
        else if (word == "/log")
            options.logsEnabled = true;
        else if (word == "/nolog")
            options.logsEnabled = false;
    }
    return options;
}
