/*
 * Checks the Lua scripts of the sample data at three depths: that each one compiles, that the
 * files named in their Velto calls exist, and that the prelude's helpers are there when scripts
 * run. The first two read the data folder straight from disk and execute nothing; the last mounts
 * it in PhysicsFS and runs snippets in a test context.
 */
#include "game/src/gamecore/tests/test_script_context.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <physfs.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{
const std::filesystem::path dataFolder = ORB_SAMPLE_DATA_DIR;

TEST(SampleScriptsTest, EveryScriptOfTheSampleDataCompiles)
{
    int scripts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".lua")
            continue;
        ++scripts;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A fresh state for each script. Loading only compiles, so the engine's functions need not
        // be registered; on failure the message lies on top of the stack.
        const std::unique_ptr<lua_State, void (*)(lua_State*)> luaState(luaL_newstate(), lua_close);
        EXPECT_EQ(luaL_loadbuffer(luaState.get(), text.data(), text.size(), entry.path().c_str()), 0)
            << lua_tostring(luaState.get(), -1);
    }
    // The prelude and the five templates at least.
    EXPECT_GE(scripts, 6);
}

// A call of Velto's names its face's animation set among his emotions and a
// voice file after the text id; a typo in either leaves the call mute or
// still, with no error until someone plays that far.
TEST(SampleScriptsTest, EveryVeltoCallNamesAnEmotionAndAVoiceThatExist)
{
    // Group 1 is the emotion, group 2 what follows the colon in the second string. In
    // showVeltoMessage("happy", "hello:/snd/hello.ogg") they are happy and /snd/hello.ogg.
    const std::regex call(R"re(showVeltoMessage\s*\(\s*"([^"]+)"\s*,\s*"[^":]+:([^"]+)")re");
    int calls = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".lua")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
        {
            ++calls;
            const std::string emotion = "hud/common/anims/veltophone/emotions/" + (*it)[1].str() + ".animset";
            EXPECT_TRUE(std::filesystem::is_regular_file(dataFolder / emotion)) << entry.path() << ": " << emotion;
            // The leading slash has to go: joining a folder with an absolute path yields just the
            // absolute path.
            const std::filesystem::path voice = std::filesystem::path((*it)[2].str()).relative_path();
            EXPECT_TRUE(std::filesystem::is_regular_file(dataFolder / voice)) << entry.path() << ": " << voice;
        }
    }
    // After the intro, at each of the three shards and in the dark cellar.
    EXPECT_GE(calls, 5);
}

TEST(SampleScriptsTest, ThePreludeDefinesItsHelpersInEveryRun)
{
    LogCapture log;
    // Another test in the program may have initialised PhysicsFS already, and a second PHYSFS_init
    // fails.
    if (!PHYSFS_isInit())
    {
        ASSERT_NE(PHYSFS_init(nullptr), 0);
    }
    ASSERT_NE(PHYSFS_mount(dataFolder.c_str(), nullptr, 1), 0);

    GamecoreTest::TestScriptContext context;
    // Two separate executions, so the helpers must be present in both; each print gives one line
    // with its values parted by tabs.
    context.executeLuaScriptFromString("print(isEmpty(''), isEmpty('x'), isEmpty(nil))");
    context.executeLuaScriptFromString("print(type(gotoStateOnce), type(incrementGlobal))");
    PHYSFS_unmount(dataFolder.c_str());

    EXPECT_EQ(context.printedHere(), (std::vector<std::string>{"true\tfalse\ttrue", "function\tfunction"}));
    EXPECT_EQ(log.messagesAtLevel(LogLevel::Error), std::vector<std::string>{});
    EXPECT_EQ(log.messagesAtLevel(LogLevel::Warning), std::vector<std::string>{});
}
}
