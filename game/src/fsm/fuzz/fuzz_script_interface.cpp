#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/script_binding/typed_function_table.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/section.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/program_run.h"

#include "fini/fsm.h"

#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Calls every function the game registers on a script's Lua state with
// argument lists drawn from the input, as the gate's script in the yard of
// the running game on the sample data; a frame after each input applies what
// the calls posted. Hand-read functions must never raise; a typed function
// must raise exactly when none of its signatures matches the arguments.
//
// The input is read as calls: a byte choosing the function, a byte giving the
// argument count (0 to 4), then per argument a byte choosing the type (nil,
// boolean, number, string, table) and its value: a byte for a boolean, two
// for a number (a small signed value in tenths), a byte choosing a word of
// the list below or, past it, a length and that many bytes of text. The
// extreme number values stand for numbers a script can make but tenths
// cannot: NaN, both infinities, 2^32 + 5 and 1e20.
//
// The data is a copy of the sample data with a map file for the journal and
// a pipes puzzle beside the yard's views, so that the product's functions
// find what they act on.
namespace
{
constexpr const char* gateScript = "/scenes/yard/gate.lua";

const std::vector<std::string> words = {
    "",
    "gate",
    "yard.gate",
    "yard",
    "open",
    "closed",
    "t",
    "/sfx/gate_creak",
    "sfx/x",
    "wind",
    "music",
    "roof.playlist",
    "var",
    "1",
    "stdafx",
    "/script_templates/stdafx",
    "active",
    "idle",
    "nothing.no",
    "yard.nothing",
    "onTimer",
    "\"",
    "getObjectVar(this, \"",
    "rope",
    "hook",
    "lens_shard",
    "/particles/sample_sparks.psysl",
    "x.lua#f",
    "/common/black",
    "present_days",
    "city_lab",
    "none",
    "goal_gate",
    "story_letter",
    "attic",
    "pipes",
    "happy",
    "velto/hi:voice",
};

constexpr const char* mapFile = R"(<map><background src="picture.png"/><mask src="mask.png"/><locations>
<location name="yard" tip="maps/yard" x="1" y="2"/><location name="attic" tip="maps/attic" x="3" y="4"/>
</locations><markers>
<marker name="goal_gate" tip="maps/goal_gate" location="yard" x="5" y="6" type="goal"/>
<marker name="story_letter" tip="maps/story_letter" location="attic" x="7" y="8" type="story"/>
</markers></map>)";

// The sample data with the product's fixtures, for the whole process.
class DataCopy
{
public:
    DataCopy() : folder_(std::filesystem::temp_directory_path() / ("fuzz_script_interface_" + std::to_string(getpid())))
    {
        const std::filesystem::path resources = folder_ / "resources";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::copy(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources", resources,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(resources / "maps");
        write(resources / "maps/01_present_days.xml", mapFile);
        std::filesystem::create_directories(resources / "minigames/pz26_pipes");
        write(resources / "minigames/pz26_pipes/config.xml", "<config/>");
        std::string yard = read(resources / "scenes/yard.loc");
        const std::size_t end = yard.find("</sections>");
        if (end == std::string::npos)
            std::abort();
        yard.insert(end, R"(<minigame name="pipes" type="pipes"/>)");
        write(resources / "scenes/yard.loc", yard);
    }
    ~DataCopy() { std::filesystem::remove_all(folder_); }
    DataCopy(const DataCopy&) = delete;
    DataCopy& operator=(const DataCopy&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

private:
    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path folder_;
};

class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    std::string text(std::size_t length)
    {
        std::string result;
        while (length-- > 0 && !empty())
            result += static_cast<char>(byte());
        return result;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// The program, kept from input to input. Each input finds the yard's gate
// anew: an earlier input may have left the yard, reloaded it or asked the
// program to quit, and then the program starts again on a fresh profile.
class Game
{
public:
    Game() { startInYard(); }

    Gamecore::Sections::ExploreObject& gate()
    {
        if (Gamecore::Sections::ExploreObject* gate = yardGate())
            return *gate;
        run_.reset();
        home_.reset();
        startInYard();
        return *yardGate();
    }

    FsmStates::GameScriptContext& context() const { return run_->active<FsmStates::Game>()->getScriptContext(); }

    void frame() { run_->frame(); }

private:
    void startInYard()
    {
        home_.emplace("fuzz_script_interface");
        run_.emplace();
        if (run_->startHeadless(data_.folder()))
            std::abort();
        if (run_->clickMenuButton("button_start_game"))
            std::abort();
        if (!run_->stepUntil([this] { return yardGate() != nullptr; }))
            std::abort();
    }

    // The gate while the game stands in the loaded yard; null otherwise.
    Gamecore::Sections::ExploreObject* yardGate() const
    {
        if (MainLoopState::instance().quit_ || !run_->active<FsmStates::Game>())
            return nullptr;
        FsmStates::Location* location = run_->active<FsmStates::Location>();
        Gamecore::Section* section = location ? location->getCurrentSection() : nullptr;
        if (!section || !section->isLoaded() || section->getName() != "yard" || !section->getExplore())
            return nullptr;
        return section->getExplore()->getObject("gate");
    }

    DataCopy data_;
    std::optional<ScopedUserFolders> home_;
    std::optional<ProgramRun> run_;
};

// The globals a state holds with Lua's own three libraries.
std::set<std::string> libraryNames()
{
    lua_State* luaState = luaL_newstate();
    for (lua_CFunction open : {luaopen_math, luaopen_string, luaopen_base})
    {
        lua_pushcfunction(luaState, open);
        lua_call(luaState, 0, 0);
    }
    std::set<std::string> names;
    lua_pushnil(luaState);
    while (lua_next(luaState, LUA_GLOBALSINDEX) != 0)
    {
        lua_pop(luaState, 1);
        names.insert(lua_tostring(luaState, -1));
    }
    lua_close(luaState);
    return names;
}

// The game's functions in a filled state: what Lua's libraries lack, and the
// game's print.
std::vector<std::string> gameFunctionNames(lua_State* luaState)
{
    static const std::set<std::string> library = libraryNames();
    std::vector<std::string> names;
    lua_pushnil(luaState);
    while (lua_next(luaState, LUA_GLOBALSINDEX) != 0)
    {
        const std::string name = lua_tostring(luaState, -2);
        if (lua_iscfunction(luaState, -1) && (!library.count(name) || name == "print"))
            names.push_back(name);
        lua_pop(luaState, 1);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void pushArgument(lua_State* luaState, Input& input)
{
    switch (input.byte() % 5)
    {
    case 0:
        lua_pushnil(luaState);
        break;
    case 1:
        lua_pushboolean(luaState, input.byte() & 1);
        break;
    case 2:
    {
        const auto raw = static_cast<std::int16_t>(input.byte() | (input.byte() << 8));
        switch (raw)
        {
        case INT16_MIN:
            lua_pushnumber(luaState, std::numeric_limits<double>::quiet_NaN());
            break;
        case INT16_MAX:
            lua_pushnumber(luaState, std::numeric_limits<double>::infinity());
            break;
        case INT16_MIN + 1:
            lua_pushnumber(luaState, -std::numeric_limits<double>::infinity());
            break;
        case INT16_MAX - 1:
            lua_pushnumber(luaState, 4294967301.0);
            break;
        case INT16_MIN + 2:
            lua_pushnumber(luaState, 1e20);
            break;
        default:
            lua_pushnumber(luaState, raw / 10.0);
        }
        break;
    }
    case 3:
    {
        const std::size_t choice = input.byte();
        const std::string text = choice < words.size() ? words[choice] : input.text(choice % 24);
        lua_pushlstring(luaState, text.data(), text.size());
        break;
    }
    default:
        lua_newtable(luaState);
        break;
    }
}

// The typed function behind a global, or null for a hand-read one.
const ScriptBinding::TypedFunctionTable::Function* typedFunction(lua_State* luaState, int index)
{
    if (!lua_getupvalue(luaState, index, 2))
        return nullptr;
    using Function = ScriptBinding::TypedFunctionTable::Function;
    const auto* function = static_cast<const Function*>(lua_touserdata(luaState, -1));
    lua_pop(luaState, 1);
    return function;
}

bool matchesSomeSignature(lua_State* luaState, const ScriptBinding::TypedFunctionTable::Function& function, int first,
                          int count)
{
    for (const auto& overload : function.overloads)
        if (ScriptBinding::TypedFunctionTable::matches(luaState, overload, first, count))
            return true;
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Game game;
    Gamecore::Sections::ExploreObject& gate = game.gate();
    FsmStates::GameScriptContext& context = game.context();

    lua_State* luaState = luaL_newstate();
    context.registerScriptInterface(luaState);
    const std::vector<std::string> names = gameFunctionNames(luaState);
    context.pushExecutionRecord(gateScript, &gate);
    Input input(data, size);
    for (int calls = 0; calls < 32 && !input.empty(); ++calls)
    {
        const std::string& name = names[input.byte() % names.size()];
        lua_settop(luaState, 0);
        lua_getglobal(luaState, name.c_str());
        const ScriptBinding::TypedFunctionTable::Function* typed = typedFunction(luaState, 1);
        const int count = input.byte() % 5;
        for (int i = 0; i < count; ++i)
            pushArgument(luaState, input);
        const bool shouldRaise = typed && !matchesSomeSignature(luaState, *typed, 2, count);
        const bool raised = lua_pcall(luaState, count, 0, 0) != 0;
        if (raised != shouldRaise)
        {
            std::fprintf(stderr, "%s %s: %s\n", name.c_str(), raised ? "raised" : "did not raise",
                         raised ? lua_tostring(luaState, -1) : "");
            std::abort();
        }
    }
    context.popExecutionRecord();
    lua_close(luaState);
    game.frame();
    return 0;
}
