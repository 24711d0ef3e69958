/*
 * Runs short Lua chunks against functions bound to C++ recorder objects and compares the lines the
 * recorders wrote, and the error text, with what the chunk should cause. Typed functions get their
 * target when a state is filled, while hand-read ones look it up through Recorder::instance at
 * call time, so the fixture sets up both before a chunk runs. The tables for Recorder are built on
 * first use and shared by its states. A second recorder with its own table checks an unsigned
 * parameter, on states without Lua's base library.
 */
#include "game/src/fsm/script_binding/hand_read_functions.h"
#include "game/src/fsm/script_binding/typed_functions.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
// Every signature shape the game's typed functions have, each writing its
// call into calls; "note" is hand-read and writes its arguments' types and
// values, so scripts can show what the typed ones returned.
class Recorder
{
public:
    // Hand-read calls read this pointer when they run; its address is a template argument of
    // HandRead, so it must have static storage. Typed functions work without it.
    static Recorder* instance;

    std::vector<std::string> calls;

    void none() { calls.emplace_back("none()"); }
    bool noneBool() { return true; }
    float noneNumber() { return 2.5f; }
    std::string noneString() { return "yes"; }
    void s(const std::string& a) { calls.push_back("s(" + a + ")"); }
    bool sBool(const std::string& a) { return a == "x"; }
    void ss(const std::string& a, const std::string& b) { calls.push_back("ss(" + a + "," + b + ")"); }
    bool ssBool(const std::string& a, const std::string& b) { return a == b; }
    std::string ssString(const std::string& a, const std::string& b) { return a + b; }
    void sss(const std::string& a, const std::string& b, const std::string& c)
    {
        calls.push_back("sss(" + a + "," + b + "," + c + ")");
    }
    void ssn(const std::string& a, const std::string& b, float n)
    {
        calls.push_back("ssn(" + a + "," + b + "," + text(n) + ")");
    }
    void b(bool a) { calls.push_back(std::string("b(") + (a ? "true" : "false") + ")"); }
    void nns(float a, float b, const std::string& c)
    {
        calls.push_back("nns(" + text(a) + "," + text(b) + "," + c + ")");
    }
    void nnss(float a, float b, const std::string& c, const std::string& d)
    {
        calls.push_back("nnss(" + text(a) + "," + text(b) + "," + c + "," + d + ")");
    }
    void snns(const std::string& a, float b, float c, const std::string& d)
    {
        calls.push_back("snns(" + a + "," + text(b) + "," + text(c) + "," + d + ")");
    }
    // The numbered names keep the member pointers unambiguous for def, while the pair is bound
    // under one Lua name. Both write "yesNo(", so the number of arguments in the line tells which
    // one ran.
    void yesNo2(const std::string& a, const std::string& b) { calls.push_back("yesNo(" + a + "," + b + ")"); }
    void yesNo3(const std::string& a, const std::string& b, bool c)
    {
        calls.push_back("yesNo(" + a + "," + b + "," + (c ? "true" : "false") + ")");
    }
    void cut1(const std::string& a) { calls.push_back("cut(" + a + ")"); }
    void cut2(const std::string& a, bool b) { calls.push_back("cut(" + a + "," + (b ? "true" : "false") + ")"); }
    void fade0() { calls.emplace_back("fade()"); }
    void fadeN(float n) { calls.push_back("fade(" + text(n) + ")"); }
    void fadeNS(float n, const std::string& a) { calls.push_back("fade(" + text(n) + "," + a + ")"); }
    void fadeNSS(float n, const std::string& a, const std::string& b)
    {
        calls.push_back("fade(" + text(n) + "," + a + "," + b + ")");
    }
    void fadeS(const std::string& a) { calls.push_back("fade(" + a + ")"); }
    void fadeSS(const std::string& a, const std::string& b) { calls.push_back("fade(" + a + "," + b + ")"); }
    void throwing(const std::string& what) { throw std::runtime_error(what); }
    // Throws the kind named, as the engine's readers and layouts do.
    void throwKind(const std::string& kind)
    {
        if (kind == "std")
            throw std::runtime_error("model gone");
        if (kind == "gui file")
            throw Gui::ExceptionFileReadError("hud/missing.gui");
        // This class takes the element before its parent, frame in dialog, while the two TiXmlExt
        // classes below take the parent first: ("object", "state") reads as element state in
        // object.
        if (kind == "gui element")
            throw Gui::ExceptionXml_RequiredElementMissing("frame", "dialog");
        if (kind == "gui format")
            throw Gui::ExceptionXml_BadValueFormat();
        if (kind == "xml attribute")
            throw TiXmlExt::AttributeException("section", "id");
        if (kind == "xml element")
            throw TiXmlExt::ElementException("object", "state");
        // Names not listed above, such as "int", end here. An int has no base class and no what(),
        // so it exercises the catch-all and its fixed text.
        throw 42;
    }

    // Hand-read so that it accepts whatever a script passes: note(true, 2.5, 'yes') writes "note
    // boolean:true number:2.5 string:yes". Values such as nil and tables leave nothing after the
    // colon.
    int note(lua_State* luaState)
    {
        std::string line = "note";
        for (int i = 1; i <= lua_gettop(luaState); ++i)
        {
            // The type name has to be read before lua_tostring below, which turns a number on the
            // stack into a string in place; afterwards 2.5 would be reported as a string.
            line += std::string(" ") + luaL_typename(luaState, i) + ":";
            if (lua_isstring(luaState, i))
                line += lua_tostring(luaState, i);
            else if (lua_type(luaState, i) == LUA_TBOOLEAN)
                line += lua_toboolean(luaState, i) ? "true" : "false";
        }
        calls.push_back(line);
        return 0;
    }
    int handThrowing(lua_State* /*luaState*/) { throw std::runtime_error("hand-read failure"); }
    int handThrowKind(lua_State* luaState)
    {
        throwKind(lua_tostring(luaState, 1));
        return 0;
    }
    // A hand-read function that answers its count.
    int count(lua_State* luaState)
    {
        // lua_gettop runs before the push, so the pushed number is not counted itself. Explicit
        // nils count: (1, 'a', nil, {}) gives 4.
        lua_pushnumber(luaState, lua_gettop(luaState));
        return 1;
    }

private:
    // Exact float text, so a value that was narrowed to 32 bits shows.
    static std::string text(float value)
    {
        std::ostringstream out;
        // Nine significant digits tell any two 32-bit floats apart: a Lua 0.1 narrowed to float
        // prints as 0.100000001, which the stream's default of six digits would show as 0.1. Whole
        // numbers still print plainly, 3 as "3".
        out.precision(9);
        out << value;
        return out.str();
    }
};

Recorder* Recorder::instance = nullptr;

using Typed = ScriptBinding::TypedFunctions<Recorder>;
using HandRead = ScriptBinding::HandReadFunctions<Recorder, &Recorder::instance>;

const Typed& typedFunctions()
{
    // A local static is initialised once even when several threads make the first call together,
    // which the thread test relies on; after that the table is const and read concurrently.
    static const Typed functions = [] {
        using R = Recorder;
        Typed table;
        // The order here is checked: a repeated name adds an overload to its first entry, mismatch
        // errors list candidates in this order, and the BoundTable test expects yesNo at index 15.
        table.def<&R::none>("none")
            .def<&R::noneBool>("noneBool")
            .def<&R::noneNumber>("noneNumber")
            .def<&R::noneString>("noneString")
            .def<&R::s>("s")
            .def<&R::sBool>("sBool")
            .def<&R::ss>("ss")
            .def<&R::ssBool>("ssBool")
            .def<&R::ssString>("ssString")
            .def<&R::sss>("sss")
            .def<&R::ssn>("ssn")
            .def<&R::b>("b")
            .def<&R::nns>("nns")
            .def<&R::nnss>("nnss")
            .def<&R::snns>("snns")
            .def<&R::yesNo2>("yesNo")
            .def<&R::yesNo3>("yesNo")
            .def<&R::cut1>("cut")
            .def<&R::cut2>("cut")
            .def<&R::fade0>("fade")
            .def<&R::fadeN>("fade")
            .def<&R::fadeNS>("fade")
            .def<&R::fadeNSS>("fade")
            .def<&R::fadeS>("fade")
            .def<&R::fadeSS>("fade")
            .def<&R::throwing>("throwing")
            .def<&R::throwKind>("throwKind");
        return table;
    }();
    return functions;
}

const HandRead& handReadFunctions()
{
    static const HandRead functions = [] {
        HandRead table;
        table.def<&Recorder::note>("note")
            .def<&Recorder::handThrowing>("handThrowing")
            .def<&Recorder::count>("count")
            .def<&Recorder::handThrowKind>("handThrowKind");
        return table;
    }();
    return functions;
}

struct LuaStateCloser
{
    void operator()(lua_State* luaState) const { lua_close(luaState); }
};
using LuaStatePtr = std::unique_ptr<lua_State, LuaStateCloser>;

LuaStatePtr newBoundState(Recorder& recorder)
{
    LuaStatePtr luaState(luaL_newstate());
    // The base library brings pcall, which some chunks use to catch errors. Its opener is a Lua C
    // function, so it is pushed and called, and its results are dropped.
    lua_pushcfunction(luaState.get(), luaopen_base);
    lua_call(luaState.get(), 0, 0);
    typedFunctions().registerInto(luaState.get(), recorder);
    handReadFunctions().registerInto(luaState.get());
    return luaState;
}

// The error text, or empty when the chunk ran to its end.
std::string run(lua_State* luaState, const std::string& source)
{
    // The second half runs only when the chunk compiled. A syntax error and a runtime error both
    // leave one message on the stack, so both are read the same way; with no error handler the
    // text arrives as it was raised.
    if (luaL_loadstring(luaState, source.c_str()) == 0 && lua_pcall(luaState, 0, 0, 0) == 0)
        return {};
    // Copied out before the pop, because Lua may free the string once it has left the stack.
    std::string error = lua_tostring(luaState, -1);
    lua_pop(luaState, 1);
    return error;
}

class BoundState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Recorder::instance = &recorder;
        luaState = newBoundState(recorder);
    }
    void TearDown() override { Recorder::instance = nullptr; }

    // Declared before luaState so that it is destroyed after it: the state's functions refer to
    // this object until the state is closed.
    Recorder recorder;
    LuaStatePtr luaState;
};

// Doubles as a switch for the loop below: an expected error starting with this text is compared
// whole, another one is searched for within the error raised.
constexpr std::string_view noMatch = "No matching overload found, candidates:\n";

struct CallCase
{
    const char* script;
    std::vector<std::string> calls;
    // A part of the raised error's text; none when the chunk runs through.
    const char* error = nullptr;
};

// A call matches an overload only by count and exact types; a mismatch ends
// the chunk (after() never runs) with one error naming the function.
TEST_F(BoundState, CallsReachTheOverloadMatchingCountAndExactTypes)
{
    // No function called after exists in the state. Should a mismatch let the chunk go on, calling
    // it would raise a different error and the case would fail. The doubled backslash leaves the
    // zero escape for Lua to read, so the chunk's own text has no zero byte to cut it short for
    // luaL_loadstring; 'a', the zero and 'b' give length 3. fade(1, 2) fits the count of
    // fade(float, string) but not its types, so nothing matches.
    const std::vector<CallCase> cases = {
        {"none() note(noneBool(), noneNumber(), noneString())", {"none()", "note boolean:true number:2.5 string:yes"}},
        {"s('a') note(sBool('x'), sBool('y'))", {"s(a)", "note boolean:true boolean:false"}},
        {"ss('a', 'b') note(ssBool('a', 'a'), ssString('a', 'b'))", {"ss(a,b)", "note boolean:true string:ab"}},
        {"sss('a', 'b', 'c') ssn('a', 'b', 3)", {"sss(a,b,c)", "ssn(a,b,3)"}},
        {"b(true) b(false)", {"b(true)", "b(false)"}},
        {"nns(1, 2, 'a') nnss(1, 2, 'a', 'b') snns('a', 1, 2, 'b')", {"nns(1,2,a)", "nnss(1,2,a,b)", "snns(a,1,2,b)"}},
        {"yesNo('q', 'yes.lua') yesNo('q', 'yes.lua', true)", {"yesNo(q,yes.lua)", "yesNo(q,yes.lua,true)"}},
        {"cut('c.xml') cut('c.xml', false)", {"cut(c.xml)", "cut(c.xml,false)"}},
        {"fade() fade(1) fade(1, 'a') fade(1, 'a', 'b') fade('a') fade('a', 'b')",
         {"fade()", "fade(1)", "fade(1,a)", "fade(1,a,b)", "fade(a)", "fade(a,b)"}},
        // A number arrives as a 32-bit float.
        {"ssn('a', 'b', 0.1)", {"ssn(a,b,0.100000001)"}},
        // Embedded zero bytes stay in a string.
        {"note(#ssString('a\\0', 'b'))", {"note number:3"}},
        {"fade(true) after()",
         {},
         "No matching overload found, candidates:\nvoid fade()\nvoid fade(float)\nvoid fade(float, string)\n"
         "void fade(float, string, string)\nvoid fade(string)\nvoid fade(string, string)"},
        {"fade(1, 2) after()", {}, "\nvoid fade(float, string)\n"},
        {"s() after()", {}, "No matching overload found, candidates:\nvoid s(string)"},
        {"s('a', 'b') after()", {}, "No matching overload found, candidates:\nvoid s(string)"},
        // No conversion between the types Lua itself converts.
        {"s(5) after()", {}, "No matching overload found, candidates:\nvoid s(string)"},
        {"nns('1', 2, 'a') after()", {}, "candidates:\nvoid nns(float, float, string)"},
        {"b(nil) after()", {}, "candidates:\nvoid b(bool)"},
        {"b(1) after()", {}, "candidates:\nvoid b(bool)"},
        {"cut('c', 'true') after()", {}, "candidates:\nvoid cut(string)\nvoid cut(string, bool)"},
        {"s({}) after()", {}, "candidates:\nvoid s(string)"},
        // Results are named in the list too.
        {"ssString(1, 2)", {}, "candidates:\nstring ssString(string, string)"},
        {"noneNumber(1)", {}, "candidates:\nfloat noneNumber()"},
        {"sBool()", {}, "candidates:\nbool sBool(string)"},
        // The message is the whole error, whatever line the call stands on.
        {"\n\ns(1)", {}, "No matching overload found, candidates:\nvoid s(string)"},
        // An error caught in Lua lets the script go on.
        {"local ok = pcall(s, 1) note(ok) s('after')", {"note boolean:false", "s(after)"}},
        // A C++ exception becomes the call's Lua error; nothing after it runs.
        {"s('before') throwing('model gone') s('after')", {"s(before)"}, "model gone"},
    };
    for (const CallCase& c : cases)
    {
        SCOPED_TRACE(c.script);
        recorder.calls.clear();
        const std::string error = run(luaState.get(), c.script);
        if (c.error && std::string_view(c.error).starts_with(noMatch))
        {
            // Equality also proves that no chunk name or line number stands in front, as
            // luaL_error would put there; the case with two leading newlines depends on this.
            EXPECT_EQ(error, c.error);
        }
        else if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
        EXPECT_EQ(recorder.calls, c.calls);
    }
}

// Hand-read functions never raise: a C++ exception is logged at the edge and
// the script goes on; results come back as the member pushed them.
TEST_F(BoundState, HandReadFunctionsForwardToTheInstanceAndNeverRaise)
{
    LogCapture log;
    // forward catches the exception, logs it and answers no results, so the chunk carries on to
    // note. count shows that pushed results come back: 4 for the arguments including nil, 0 for
    // none.
    EXPECT_EQ(run(luaState.get(), "handThrowing() note(count(1, 'a', nil, {}), count())"), "");
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"note number:4 number:0"}));
    EXPECT_TRUE(log.contains("hand-read failure"));

    // Without a live instance the call is a failed check and nothing runs.
    Recorder::instance = nullptr;
    recorder.calls.clear();
    // note returns before its member is entered and leaves no line, while s still reaches the
    // recorder it was bound to when the state was filled.
    EXPECT_EQ(run(luaState.get(), "note('x') s('after')"), "");
    EXPECT_EQ(recorder.calls, std::vector<std::string>({"s(after)"}));
    EXPECT_TRUE(log.hasFailedCheck("target"));
}

// No kind of C++ exception crosses into Lua: a typed function raises a Lua
// error with the exception's text, a hand-read one logs it, and the script
// and the program go on. The engine's data errors, which have no base of the
// standard library, are told by their class and what they name.
TEST_F(BoundState, EveryKindOfExceptionStopsAtTheEdgeWithItsText)
{
    const struct
    {
        const char* kind;
        const char* text;
    } cases[] = {
        {"std", "model gone"},
        {"gui file", "Gui::ExceptionFileReadError \"hud/missing.gui\""},
        {"gui element", "Gui::ExceptionXml_RequiredElementMissing <frame> in <dialog>"},
        {"gui format", "Gui::ExceptionXml_BadValueFormat"},
        {"xml attribute", "attribute \"id\" of <section>"},
        {"xml element", "element <state> in <object>"},
        {"int", "unknown C++ exception"},
    };
    LogCapture log;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const std::string kind = std::string("'") + c.kind + "'";
        recorder.calls.clear();
        const std::string error = run(luaState.get(), "s('before') throwKind(" + kind + ") s('after')");
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"s(before)"});

        recorder.calls.clear();
        // Here pcall catches the typed function's error and hands its message to note, so the
        // recorder shows that the error value is a string and that the chunk goes on.
        EXPECT_EQ(run(luaState.get(), "local ok, message = pcall(throwKind, " + kind + ") note(ok, message) s('on')"),
                  "");
        ASSERT_EQ(recorder.calls.size(), 2u);
        // rfind from position 0 can match only at the start, so a result of 0 means the line
        // begins with this text.
        EXPECT_EQ(recorder.calls[0].rfind("note boolean:false string:", 0), 0u) << recorder.calls[0];
        EXPECT_NE(recorder.calls[0].find(c.text), std::string::npos) << recorder.calls[0];

        recorder.calls.clear();
        // Without this, a line left from an earlier kind could satisfy the check below.
        log.clear();
        EXPECT_EQ(run(luaState.get(), "handThrowKind(" + kind + ") s('after')"), "");
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"s(after)"});
        EXPECT_TRUE(log.contains(c.text)) << testing::PrintToString(log.lines());
    }
}

// Registration shares the tables built once: states filled on several
// threads at the same time call their own target.
TEST(BoundStateThreads, StatesFilledOnSeveralThreadsCallTheirOwnTargets)
{
    constexpr int threads = 4;
    // Sized once and not grown, so the references the workers use stay valid. Each worker writes
    // only to its own element, so no lock is needed.
    std::vector<Recorder> recorders(threads);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&recorders, t] {
            for (int i = 0; i < 50; ++i)
            {
                // Built and closed on each pass, so the shared tables are read by several threads
                // at once. The chunk uses fade, a typed function: a hand-read one would go through
                // the single Recorder::instance, which the threads share.
                LuaStatePtr luaState = newBoundState(recorders[t]);
                run(luaState.get(), "fade(" + std::to_string(t) + ")");
            }
        });
    // Joining first ends the workers and makes their writes visible before the recorders are read.
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 0; t < threads; ++t)
    {
        ASSERT_EQ(recorders[t].calls.size(), 50u);
        EXPECT_EQ(recorders[t].calls.front(), "fade(" + std::to_string(t) + ")");
    }
}

// The table keeps each name once, its overloads in the order given.
TEST(BoundTable, RepeatedNamesGainOverloadsInOrder)
{
    const ScriptBinding::TypedFunctionTable::Function* fade = typedFunctions().findFunction("fade");
    ASSERT_NE(fade, nullptr);
    std::vector<std::vector<int>> shapes;
    for (const auto& overload : fade->overloads)
        shapes.push_back(overload.argTypes);
    EXPECT_EQ(shapes, (std::vector<std::vector<int>>{{},
                                                     {LUA_TNUMBER},
                                                     {LUA_TNUMBER, LUA_TSTRING},
                                                     {LUA_TNUMBER, LUA_TSTRING, LUA_TSTRING},
                                                     {LUA_TSTRING},
                                                     {LUA_TSTRING, LUA_TSTRING}}));
    // 27 def calls less seven repeats, one of yesNo, one of cut and five of fade, leave 20 names.
    EXPECT_EQ(typedFunctions().getFunctions().size(), 20u);
    // Fifteen names, none to snns, come before it at 0 to 14. The second yesNo adds no entry; a
    // new name put earlier would shift this index.
    EXPECT_EQ(typedFunctions().getFunctions()[15].name, "yesNo");
}

// The twelve native signatures of the product's functions, under names of
// their shape; each call writes what arrived.
class ProductShapes
{
public:
    std::vector<std::string> calls;

    void sides() { calls.emplace_back("sides()"); }
    void map(const std::string& a) { calls.push_back("map(" + a + ")"); }
    bool mapOn(const std::string& a) { return a == "on"; }
    void marker2(const std::string& a, const std::string& b) { calls.push_back("marker(" + a + "," + b + ")"); }
    void marker3(const std::string& a, const std::string& b, bool c)
    {
        calls.push_back("marker(" + a + "," + b + "," + (c ? "true" : "false") + ")");
    }
    bool known(const std::string& a, const std::string& b) { return a == b; }
    void vfx0() { calls.emplace_back("vfx()"); }
    void vfx2(float x, float y) { calls.push_back("vfx(" + std::to_string(x) + "," + std::to_string(y) + ")"); }
    void velto2(const std::string& a, const std::string& b) { calls.push_back("velto(" + a + "," + b + ")"); }
    void velto3(const std::string& a, const std::string& b, const std::string& c)
    {
        calls.push_back("velto(" + a + "," + b + "," + c + ")");
    }
    void splash0() { calls.emplace_back("splash()"); }
    void splash1(float n) { calls.push_back("splash(" + std::to_string(n) + ")"); }
    void gray(bool on) { calls.push_back(std::string("gray(") + (on ? "true" : "false") + ")"); }
    void symbol(unsigned int id) { calls.push_back("symbol(" + std::to_string(id) + ")"); }
    bool pipe(const std::string& section, float index) { return section == "pipes" && index == 1.0f; }
};

TEST(ProductShapes, CallsSelectByCountAndTypeAndUnsignedNumbersNeedAWholePart)
{
    using P = ProductShapes;
    ScriptBinding::TypedFunctions<P> table;
    table.def<&P::sides>("sides")
        .def<&P::map>("map")
        .def<&P::mapOn>("mapOn")
        .def<&P::marker2>("marker")
        .def<&P::marker3>("marker")
        .def<&P::known>("known")
        .def<&P::vfx0>("vfx")
        .def<&P::vfx2>("vfx")
        .def<&P::velto2>("velto")
        .def<&P::velto3>("velto")
        .def<&P::splash0>("splash")
        .def<&P::splash1>("splash")
        .def<&P::gray>("gray")
        .def<&P::symbol>("symbol")
        .def<&P::pipe>("pipe");
    // An explicit nil counts as an argument, so marker('a', 'b', nil) is a call with three and
    // does not fall back to the overload with two strings.
    const std::string markers = "No matching overload found, candidates:\nvoid marker(string, string)\n"
                                "void marker(string, string, bool)";
    const std::string symbols = "No matching overload found, candidates:\nvoid symbol(unsigned int)";
    // The symbol cases follow a number through a signed 64-bit whole part to its low 32 bits. 2^32
    // + 5 keeps 5, and -2^63 still fits and keeps 0. 2^63 - 1024 is the largest double below 2^63;
    // its low bits are 2^32 - 1024 = 4294966272. 2^63 itself is one past the range, and -2^63 -
    // 4096 lies below it, exactly representable because doubles of that size are 2048 apart. NaN
    // and the infinities have no whole part, so they match nothing.
    const struct
    {
        const char* script;
        std::vector<std::string> calls;
        std::string error;
    } cases[] = {
        {"sides() map('m')", {"sides()", "map(m)"}, ""},
        {"if mapOn('on') and not mapOn('off') then map('yes') end", {"map(yes)"}, ""},
        {"marker('a', 'b') marker('a', 'b', true) marker('a', 'b', false)",
         {"marker(a,b)", "marker(a,b,true)", "marker(a,b,false)"},
         ""},
        {"marker('a', 'b', 1)", {}, markers},
        {"marker('a', 'b', nil)", {}, markers},
        {"marker('a')", {}, markers},
        {"if known('x', 'x') and not known('x', 'y') then map('known') end", {"map(known)"}, ""},
        {"vfx() vfx(100, 200.5)", {"vfx()", "vfx(100.000000,200.500000)"}, ""},
        {"vfx(1)", {}, "No matching overload found, candidates:\nvoid vfx()\nvoid vfx(float, float)"},
        {"velto('e', 't') velto('e', 't', 's')", {"velto(e,t)", "velto(e,t,s)"}, ""},
        {"velto('e', 't', 5)",
         {},
         "No matching overload found, candidates:\nvoid velto(string, string)\n"
         "void velto(string, string, string)"},
        {"splash() splash(2.5)", {"splash()", "splash(2.500000)"}, ""},
        {"gray(true) gray(false)", {"gray(true)", "gray(false)"}, ""},
        {"gray(0)", {}, "No matching overload found, candidates:\nvoid gray(bool)"},
        // Truncated toward zero; a negative number wraps; beyond 32 bits the
        // low bits stay.
        {"symbol(2.9) symbol(-0.5) symbol(-1) symbol(2^32 + 5) symbol(-2^63)",
         {"symbol(2)", "symbol(0)", "symbol(4294967295)", "symbol(5)", "symbol(0)"},
         ""},
        {"symbol(2^63 - 1024)", {"symbol(4294966272)"}, ""},
        // Without a 64-bit whole part a number is no match.
        {"symbol(0/0)", {}, symbols},
        {"symbol(1/0)", {}, symbols},
        {"symbol(-1/0)", {}, symbols},
        {"symbol(1e20)", {}, symbols},
        {"symbol(2^63)", {}, symbols},
        {"symbol(-2^63 - 4096)", {}, symbols},
        {"symbol('1')", {}, symbols},
        {"if pipe('pipes', 1) and not pipe('pipes', 2) then map('pipe') end", {"map(pipe)"}, ""},
        {"pipe(1, 'pipes')", {}, "No matching overload found, candidates:\nbool pipe(string, float)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        // A new target and state for each case, so no clearing is needed. The target is declared
        // first and thus outlives the state bound to it.
        ProductShapes target;
        // The base library is not opened: these chunks use just operators, if and the functions
        // registered here.
        LuaStatePtr luaState(luaL_newstate());
        table.registerInto(luaState.get(), target);
        EXPECT_EQ(run(luaState.get(), c.script), c.error);
        EXPECT_EQ(target.calls, c.calls);
    }
}
}
