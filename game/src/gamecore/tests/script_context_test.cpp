/*
 * Checks how a script context runs Lua from strings, files and references of the form
 * file#function. The fixture puts a prelude defining shout() into a virtual folder; the tests add
 * their own scripts, run them and compare the printed lines and the log. Execution records tie
 * this together: a run pushes one, relative paths resolve against its script's folder, and it must
 * be gone again after success and error alike. The last test drives one context from two threads,
 * so the records have to be kept per thread.
 */
#include "game/src/gamecore/script_reference.h"
#include "game/src/gamecore/tests/test_script_context.h"
#include "game/src/helpers/resource_pack.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <thread>
#include <vector>

using Gamecore::ScriptReference;
using GamecoreTest::TestScriptContext;

namespace
{
// Adds runScript(reference): a nested run of another script, its reference
// resolved against the running one.
class NestingContext : public TestScriptContext
{
public:
    // The closure's one upvalue is the context as a bare pointer, which Lua never frees, so the
    // context must outlive the state. It goes in as a NestingContext pointer, the type runScript
    // casts it back to.
    void registerScriptInterface(lua_State* luaState) override
    {
        TestScriptContext::registerScriptInterface(luaState);
        lua_pushlightuserdata(luaState, this);
        lua_pushcclosure(luaState, &runScript, 1);
        lua_setglobal(luaState, "runScript");
    }

private:
    static int runScript(lua_State* luaState)
    {
        auto& context = *static_cast<NestingContext*>(lua_touserdata(luaState, lua_upvalueindex(1)));
        std::string reference = luaL_checkstring(luaState, 1);
        // Must come before the run, while the calling script is still the current one:
        // 'inner.lua#go' called from /n/outer.lua becomes /n/inner.lua#go.
        context.resolveScriptPath(reference);
        context.executeLuaScriptReference(reference);
        return 0;
    }
};

// gtest builds a new fixture for each test. Members are destroyed in reverse order, so context_
// goes first, while the folder and the log still exist.
class ScriptContextTest : public ::testing::Test
{
protected:
    ScriptContextTest()
    {
        // Lets a script prove that the prelude ran before it: shout('x') gives X only if this
        // function is already defined.
        folder_.write(Gamecore::ScriptContext::preludePath, "function shout(text) return string.upper(text) end\n");
    }

    // Error level only. A plain run of a missing file leaves this empty although it logs a line,
    // and failed checks are logged as alerts.
    std::vector<std::string> errors() const { return log_.messagesAtLevel(LogLevel::Error); }

    RsTest::VirtualFolder folder_;
    LogCapture log_;
    NestingContext context_;
};

// The last hash wins, so a folder name may contain one: '/a#b/c.lua#f' gives '/a#b/c.lua' and 'f'.
// Splitting adds no '.lua'. A trailing hash gives an empty function, for which join() writes no
// hash, so '/a/b.lua#' does not come back unchanged.
TEST(ScriptReferenceTest, SplitsAtTheLastHashAndJoinsBack)
{
    struct Case
    {
        const char* reference;
        const char* file;
        const char* function;
    };
    const Case cases[] = {
        {"/a/b.lua#onClick", "/a/b.lua", "onClick"}, {"/a/b#onClick", "/a/b", "onClick"}, {"/a/b.lua", "/a/b.lua", ""},
        {"/a#b/c.lua#f", "/a#b/c.lua", "f"},         {"/a/b.lua#", "/a/b.lua", ""},       {"", "", ""},
    };
    for (const Case& c : cases)
    {
        const ScriptReference parts = ScriptReference::split(c.reference);
        EXPECT_EQ(parts.file, c.file) << c.reference;
        EXPECT_EQ(parts.function, c.function) << c.reference;
    }
    EXPECT_EQ((ScriptReference{"/a/b.lua", "f"}.join()), "/a/b.lua#f");
    EXPECT_EQ((ScriptReference{"/a/b.lua", ""}.join()), "/a/b.lua");
}

// The top level runs for every reference, because that is what defines the function to call: 'top'
// comes before 'click'. Without a function part onClick is defined but not called.
TEST_F(ScriptContextTest, AReferenceRunsTheFileBehindThePreludeAndThenItsFunction)
{
    folder_.write("/a/b.lua", "print('top', shout('x'))\nfunction onClick() print('click') end\n");
    struct Case
    {
        const char* reference;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"/a/b.lua#onClick", {"top\tX", "click"}},
        {"/a/b#onClick", {"top\tX", "click"}},
        {"/a/b.lua", {"top\tX"}},
        {"/a/b", {"top\tX"}},
    };
    for (const Case& c : cases)
    {
        context_.clearPrinted();
        context_.executeLuaScriptReference(c.reference);
        EXPECT_EQ(context_.printedHere(), c.printed) << c.reference;
    }
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The missing function shows only when Lua calls the nil value, so the top level's output stays.
// The logged name is the file without '#onOpen'.
TEST_F(ScriptContextTest, AFunctionTheFileLacksLogsLuasCallErrorAfterTheTopLevelRan)
{
    folder_.write("/a/b.lua", "print('top')\n");
    context_.executeLuaScriptReference("/a/b.lua#onOpen");
    EXPECT_EQ(context_.printedHere(), std::vector<std::string>{"top"});
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("::executeLuaScriptFromFile : /a/b.lua : "), std::string::npos) << errors()[0];
    EXPECT_NE(errors()[0].find("attempt to call a nil value"), std::string::npos) << errors()[0];
}

TEST_F(ScriptContextTest, BrokenScriptsAreLoggedWithTheirNameAndTheNextRunWorks)
{
    folder_.write("/broken/syntax.lua", "print('never'\n");
    folder_.write("/broken/runtime.lua", "print('before')\nerror('boom')\nprint('after')\n");
    struct Case
    {
        const char* what;
        void (*run)(NestingContext&);
        std::vector<std::string> printed;
        const char* logged; // prefix and Lua's message
    };
    // In the last case the top level already fails at boom, so the named function is not called
    // and one error is logged, not two.
    const Case cases[] = {
        {"syntax error in a file",
         [](NestingContext& c) { c.executeLuaScriptFromFile("/broken/syntax.lua"); },
         {},
         "/broken/syntax.lua : /broken/syntax.lua:3: ')' expected"},
        {"run-time error in a file",
         [](NestingContext& c) { c.executeLuaScriptFromFile("/broken/runtime"); },
         {"before"},
         "/broken/runtime.lua : /broken/runtime.lua:3: boom"},
        {"run-time error in a string",
         [](NestingContext& c) { c.executeLuaScriptFromString("local x = nil + 1"); },
         {},
         "<from_string> : <from_string>:2: attempt to perform arithmetic on a nil value"},
        {"error in the called function",
         [](NestingContext& c) { c.executeLuaScriptFunctionFromFile("/broken/runtime", "print"); },
         {"before"},
         "/broken/runtime.lua : /broken/runtime.lua:3: boom"},
    };
    for (const Case& c : cases)
    {
        log_.clear();
        context_.clearPrinted();
        c.run(context_);
        EXPECT_EQ(context_.printedHere(), c.printed) << c.what;
        // Has to stop the test on a mismatch, since the next line reads the first error.
        ASSERT_EQ(errors().size(), 1u) << c.what;
        EXPECT_NE(errors()[0].find(c.logged), std::string::npos) << c.what << ": " << errors()[0];
        // The failed run must have removed its record, or later relative paths would resolve
        // against the broken script's folder.
        EXPECT_EQ(context_.getCurrentScriptName(), "") << c.what;

        context_.clearPrinted();
        context_.executeLuaScriptFromString("print(shout('fine'))");
        EXPECT_EQ(context_.printedHere(), std::vector<std::string>{"FINE"}) << c.what;
    }
}

// Runs are compiled once and loaded again while their files read the same:
// each run takes the text its files hold now, and its errors name their
// lines as a first run's do.
TEST_F(ScriptContextTest, ARunAgainTakesTheFilesAsTheyReadNow)
{
    struct Case
    {
        const char* file; // written before the run, unless empty
        const char* text;
        std::vector<std::string> printed;
        const char* logged; // empty when nothing is
    };
    // The rows depend on each other, as files keep their last text. In run 2 only the included
    // c.lua changes, yet b.lua must print 'two', so comparing the main file alone would not be
    // enough. Failures are repeated as well: runs 4 and 5 must log the same line, and so must 6
    // and 7.
    const Case cases[] = {
        {"/a/b.lua", "include('/a/c.lua')\nprint(c)\n", {"one"}, ""},
        {"", "", {"one"}, ""},
        {"/a/c.lua", "c = 'two'\n", {"two"}, ""},
        {"/a/b.lua", "c = 'three'\nprint(c)\n", {"three"}, ""},
        {"/a/b.lua", "print('before')\nerror('boom')\n", {"before"}, "/a/b.lua : /a/b.lua:3: boom"},
        {"", "", {"before"}, "/a/b.lua : /a/b.lua:3: boom"},
        {"/a/b.lua", "print(\n", {}, "/a/b.lua : /a/b.lua:3: unexpected symbol near '<eof>'"},
        {"", "", {}, "/a/b.lua : /a/b.lua:3: unexpected symbol near '<eof>'"},
        {"/a/b.lua", "print(shout('fixed'))\n", {"FIXED"}, ""},
    };
    folder_.write("/a/c.lua", "c = 'one'\n");
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        if (*c.file)
            folder_.write(c.file, c.text);
        log_.clear();
        context_.clearPrinted();
        context_.executeLuaScriptFromFile("/a/b.lua");
        EXPECT_EQ(context_.printedHere(), c.printed) << "run " << i;
        if (*c.logged)
        {
            ASSERT_EQ(errors().size(), 1u) << "run " << i;
            EXPECT_NE(errors()[0].find(c.logged), std::string::npos) << "run " << i << ": " << errors()[0];
        }
        else
            EXPECT_EQ(errors(), std::vector<std::string>{}) << "run " << i;
    }
}

TEST_F(ScriptContextTest, AMissingFileRunsNothing)
{
    context_.executeLuaScriptFromFile("/nope.lua");
    EXPECT_TRUE(
        log_.contains("::prepareFullScriptSource() : PhysFsExt::stringFromFile: File '/nope.lua' doesn't exist"));
    EXPECT_EQ(errors(), std::vector<std::string>{});

    context_.executeLuaScriptReference("/nope#onClick");
    // The log was not cleared, so this counts both runs, and only the second added an error. The
    // name in its message has '.lua' added and '#onClick' removed.
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_TRUE(log_.contains("executeLuaScriptFromFile(): can't find '/nope.lua'"));
    EXPECT_EQ(context_.printedHere(), std::vector<std::string>{});
}

// The prelude gets no include line, as it would include itself. A function part and a missing
// '.lua' are dealt with before reading, so three spellings give one source. A path that merely
// contains 'stdafx' still gets the line but fails the check. For a missing file the call returns
// false and the source stays empty.
TEST_F(ScriptContextTest, TheFullSourceStartsWithTheIncludeLineExceptForThePrelude)
{
    folder_.write("/a/b.lua", "x = 1\n");
    folder_.write("/a/stdafx_copy.lua", "y = 2\n");
    const std::string include = "include(\"/script_templates/stdafx.lua\")\n";
    struct Case
    {
        const char* path;
        bool read;
        std::string source;
        bool failedCheck;
    };
    const Case cases[] = {
        {"/a/b.lua", true, include + "x = 1\n", false},
        {"/a/b", true, include + "x = 1\n", false},
        {"/a/b.lua#onClick", true, include + "x = 1\n", false},
        {"/script_templates/stdafx.lua", true, "function shout(text) return string.upper(text) end\n", false},
        {"/a/stdafx_copy.lua", true, include + "y = 2\n", true},
        {"/a/missing.lua", false, "", false},
    };
    for (const Case& c : cases)
    {
        log_.clear();
        std::string source;
        EXPECT_EQ(context_.prepareFullScriptSource(c.path, source), c.read) << c.path;
        EXPECT_EQ(source, c.source) << c.path;
        EXPECT_EQ(log_.hasFailedCheck("filePath.find(\"stdafx\") == std::string::npos"), c.failedCheck) << c.path;
    }
}

// With /scripts/room/main.lua as the current record, '../hall/y#g' becomes /scripts/hall/y#g: the
// function part is kept and no '.lua' is added. Absolute paths pass through unchanged.
TEST_F(ScriptContextTest, PathsResolveAgainstTheScriptRunningOnThisThread)
{
    struct Case
    {
        const char* reference;
        const char* resolved;
    };
    const Case cases[] = {
        {"x.lua#f", "/scripts/room/x.lua#f"},
        {"x.lua", "/scripts/room/x.lua"},
        {"../hall/y#g", "/scripts/hall/y#g"},
        {"/abs/z.lua#h", "/abs/z.lua#h"},
    };
    context_.pushExecutionRecord("/scripts/room/main.lua");
    for (const Case& c : cases)
    {
        std::string reference = c.reference;
        context_.resolveScriptPath(reference);
        EXPECT_EQ(reference, c.resolved);
    }
    context_.popExecutionRecord();

    // With no record left, a relative reference resolves against the root.
    std::string outside = "x.lua#f";
    context_.resolveScriptPath(outside);
    EXPECT_EQ(outside, "/x.lua#f");
}

// 'back' must belong to outer.lua again, which shows that the nested run removed just its own
// record and uncovered the caller's.
TEST_F(ScriptContextTest, ANestedRunIsTheCurrentScriptUntilItEnds)
{
    folder_.write("/n/outer.lua", "print('outer')\nrunScript('inner.lua#go')\nprint('back')\n");
    folder_.write("/n/inner.lua", "print('inner top')\nfunction go() print('inner go') end\n");
    EXPECT_EQ(context_.getCurrentScriptName(), "");

    context_.executeLuaScriptFromFile("/n/outer.lua");

    std::vector<std::pair<std::string, std::string>> lines;
    for (const TestScriptContext::PrintedLine& line : context_.printed())
        lines.emplace_back(line.script, line.text);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"/n/outer.lua", "outer"},
        {"/n/inner.lua", "inner top"},
        {"/n/inner.lua", "inner go"},
        {"/n/outer.lua", "back"},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(context_.getCurrentScriptName(), "");
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(ScriptContextTest, RecordsKeepTheirExploreObject)
{
    // Only the pointer is kept; the object is never reached.
    char objectStandIn = 0;
    auto* object = reinterpret_cast<Gamecore::Sections::ExploreObject*>(&objectStandIn);

    context_.pushExecutionRecord("/objects/door.lua", object);
    // A reference, not a copy: it is read again after another push and pop, so adding a record
    // must not move the names of those already there.
    const std::string& outerName = context_.getCurrentScriptName();
    EXPECT_EQ(context_.getCurrentExploreObject(), object);

    context_.pushExecutionRecord("/plain.lua");
    // A record pushed without an object reports null and does not inherit the one below it.
    EXPECT_EQ(context_.getCurrentExploreObject(), nullptr);
    EXPECT_EQ(context_.getCurrentScriptName(), "/plain.lua");
    context_.popExecutionRecord();

    EXPECT_EQ(outerName, "/objects/door.lua"); // still valid after the nested push and pop
    EXPECT_EQ(context_.getCurrentExploreObject(), object);
    context_.popExecutionRecord();
    EXPECT_EQ(context_.getCurrentExploreObject(), nullptr);
    EXPECT_EQ(context_.getCurrentScriptName(), "");
}

// Two threads run nested scripts and scan dependencies at the same time; each
// sees only its own records and parsed scripts.
TEST_F(ScriptContextTest, EachThreadKeepsItsOwnRecordsAndParsedScripts)
{
    // Called once, before the threads start, because the scans need its function table and a
    // second call on the same context fails a check.
    context_.initDependencyParser();
    for (const std::string folder : {"/t1", "/t2"})
    {
        folder_.write(folder + "/outer.lua", "print('outer')\nrunScript('inner#go')\nprint('back')\n");
        folder_.write(folder + "/inner.lua", "print('inner top')\nfunction go() print('inner go') end\n");
        const std::string name = folder.substr(1);
        // A scan reaches common.lua twice, from scene.lua and through more.lua, but may file its
        // picture once. The picture names differ by folder, so a script taken from the other
        // thread's scan would show.
        folder_.write(folder + "/common.lua", "showPicture(\"" + name + ".png\")\n");
        folder_.write(folder + "/scene.lua",
                      "include(\"common.lua\")\ninclude(\"more.lua\")\nshowPicture(\"" + name + "b.png\")\n");
        folder_.write(folder + "/more.lua", "include(\"common.lua\")\n");
    }
    constexpr int runs = 50;
    struct Outcome
    {
        std::vector<std::string> printed;
        std::vector<std::vector<std::string>> textures;
        bool outsideEmpty = true;
    };
    Outcome outcomes[2];
    const auto work = [&](const std::string& folder, Outcome& outcome) {
        std::string source;
        context_.prepareFullScriptSource(folder + "/scene.lua", source);
        for (int i = 0; i < runs; ++i)
        {
            context_.executeLuaScriptFromFile(folder + "/outer.lua");
            Helpers::ResourcePack pack;
            context_.parseScriptForDependencies(source, folder + "/scene.lua", nullptr, pack, 511);
            outcome.textures.push_back(pack.getTextures());
            outcome.outsideEmpty = outcome.outsideEmpty && context_.getCurrentScriptName().empty();
        }
        for (const TestScriptContext::PrintedLine& line : context_.printed())
            if (line.thread == std::this_thread::get_id())
                outcome.printed.push_back(line.script + " " + line.text);
    };
    // std::thread copies its arguments; std::ref makes each thread fill its own outcome above and
    // not a copy. The outcomes may be read only after both joins.
    std::thread first(work, "/t1", std::ref(outcomes[0]));
    std::thread second(work, "/t2", std::ref(outcomes[1]));
    first.join();
    second.join();

    for (const std::string folder : {"/t1", "/t2"})
    {
        const Outcome& outcome = outcomes[folder == "/t1" ? 0 : 1];
        std::vector<std::string> expectedPrinted;
        for (int i = 0; i < runs; ++i)
            for (const char* line :
                 {"/outer.lua outer", "/inner.lua inner top", "/inner.lua inner go", "/outer.lua back"})
                expectedPrinted.push_back(folder + line);
        EXPECT_EQ(outcome.printed, expectedPrinted);
        // For /t1 this is /t1/t1, giving /t1/t1.png from common.lua and then /t1/t1b.png from
        // scene.lua itself.
        const std::string stem = (folder + "/").append(folder.substr(1));
        const std::vector<std::vector<std::string>> expectedTextures(
            runs, std::vector<std::string>{stem + ".png", stem + "b.png"});
        EXPECT_EQ(outcome.textures, expectedTextures);
        EXPECT_TRUE(outcome.outsideEmpty);
    }
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Alert), std::vector<std::string>{});
}
}
