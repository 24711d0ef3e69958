/*
 * Checks with one table how the words of the command line set the two start-up switches.
 */
#include "game/src/pc/startup_options.h"

#include <gtest/gtest.h>

namespace
{
TEST(StartupOptionsTest, LaterSwitchesWinAndOtherWordsAreIgnored)
{
    struct Case
    {
        std::vector<std::string> words;
        bool devMode;
        bool logsEnabled;
    };
    // Each switch follows its own last word: "/log", "/dev", "/nolog" ends with logs off and
    // leaves dev mode on. The words of the last row come close to known ones, so they show that
    // the match is exact, case included.
    const Case cases[] = {
        {{}, false, false},
        {{"/dev"}, true, false},
        {{"/log"}, false, true},
        {{"/dev", "/log"}, true, true},
        {{"/dev", "/nodev"}, false, false},
        {{"/nolog", "/log"}, false, true},
        {{"/log", "/dev", "/nolog"}, true, false},
        {{"-dev", "/DEV", "dev", "/logs"}, false, false},
    };
    for (const Case& c : cases)
    {
        const StartupOptions options = StartupOptions::parse(c.words);
        EXPECT_EQ(options.devMode, c.devMode) << ::testing::PrintToString(c.words);
        EXPECT_EQ(options.logsEnabled, c.logsEnabled) << ::testing::PrintToString(c.words);
    }
}
}
