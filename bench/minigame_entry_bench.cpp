// Entering a mini-game of the sample game as a change of its configuration
// does: the file read again and the model reset, the game's state left and
// entered anew (its exit and entry scripts each run in a fresh Lua state, its
// setup looking up the scene's objects and giving them their animations) and
// its first frame updated and drawn (the rasterizer off). Beside each, the same
// work with the bare libraries: TinyXML parsing the same file read from disk
// and walking every element and attribute; the game's exit and entry scripts
// read through PhysicsFS and run, each behind the prelude's include, in a
// fresh Lua state with the libraries the engine opens and a no-op C function
// under each name of the engine's interface (its names read from the engine
// once); each name of the scene's objects looked up once in a hash map; and
// the GL work of one engine frame (counted once at set-up: its draw calls, its
// texture binds over as many textures, the bytes it uploads into buffers)
// done with bare OpenGL in a context of its own, a textured quad drawn with
// GL_RASTERIZER_DISCARD on, then flushed. One pair per game of the table below:
//   ratio minigame_entry_<game> wall <x> cpu <y>
// (see baseline_ratio.h). Needs a display (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "bench/frame_cpu.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/spec/location/location.h"

#include "engine/internals/engine/scene2d.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/script_context.h"
#include "game/src/gamecore/script_reference.h"
#include "game/src/gamecore/section.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <lua.hpp>
#include <physfs.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path sampleData = ORB_SAMPLE_DATA_DIR;

// The games entered: the location and section they lie in and their file.
struct Game
{
    const char* name;
    const char* location;
    const char* section;
    const char* config;
};

const Game games[] = {
    {"pigeons_nest", "13_main_room_3", "pigeons_nest", "/minigames/pz22_pigeons_nest/config.xml"},
    {"pigeon_catch", "13_main_room_3", "pigeon_catch", "/minigames/pz25_pigeon_catch/config.xml"},
    {"pipes", "13_main_room_3", "pipes", "/minigames/pz26_pipes/config.xml"},
    {"gears", "13_main_room_3", "gears", "/minigames/pz11_gears/config.xml"},
    {"getting_the_address", "13_main_room_3", "address", "/minigames/pz16_getting_the_address/config.xml"},
    {"shaft_hatch", "13_main_room_3", "hatch", "/minigames/pz20_shaft_hatch/config.xml"},
    {"combination_lock", "13_main_room_3", "lock", "/minigames/pz21_combination_lock/config.xml"},
    {"electric_pole", "13_main_room_3", "pole", "/minigames/pz27_electric_pole/config.xml"},
    {"crypto_book", "13_main_room_3", "crypto", "/minigames/pz12_crypto_book/config.xml"},
    {"bolt_bar_lock", "13_main_room_3", "boltbar", "/minigames/pz24_opening_veltos_office/config.xml"},
    {"x_ray", "13_main_room_3", "xray", "/minigames/pz23_x_ray/config.xml"},
    {"disc_telephone", "13_main_room_3", "telephone", "/minigames/pz19_disc_telephone/config.xml"},
    {"music_box", "13_main_room_3", "music_box", "/minigames/pz17_music_box/config.xml"},
    {"simple_safe", "attic", "safe", "/minigames/pz18_simple_safe/config.xml"},
};

// The program with a new game, taken to each game's section in turn.
struct Program
{
    Program() : home("orb_minigame_entry_home")
    {
        if (const auto refusal = program.startNewGame(sampleData))
            failure = *refusal;
        else
            program.stopRasterizing();
    }

    Gamecore::Section* currentSection() const
    {
        const FsmStates::Location* location = program.active<FsmStates::Location>();
        return location ? location->getCurrentSection() : nullptr;
    }

    bool showing(const Game& game) const
    {
        Gamecore::Section* section = currentSection();
        return section && section->getName() == game.section && section->getMinigame() && section->isViewInited();
    }

    // The game's model once its section shows, or none.
    Gamecore::PuzzleModel* show(const Game& game)
    {
        if (!showing(game))
        {
            program.postEvent(LocationEvents::GotoLocation(game.location, false, true));
            // A section is gone to once the location's own entry has ended,
            // however many frames its loading takes on this machine.
            if (!program.stepUntil([&] {
                    const FsmStates::Location* location = program.active<FsmStates::Location>();
                    return location && location->getLocation() && location->getLocation()->getName() == game.location &&
                           program.isAtRestInMainView();
                }))
                return nullptr;
            program.postEvent(LocationEvents::GotoSection(game.section, false, true));
            if (!program.stepUntil([&] { return showing(game); }))
                return nullptr;
            // Let the section's fades and the HUD settle.
            for (int i = 0; i < 20; ++i)
                program.frame();
        }
        return &currentSection()->getMinigame()->getModel();
    }

    ScopedUserFolders home;
    ProgramRun program;
    std::optional<std::string> failure;
};

// Stopped in main, before the program's services go.
std::unique_ptr<Program> running;

// The GL work of one engine frame: its draw calls, the textures it binds
// (how often and how many differ) and the bytes it uploads into buffers.
struct FrameGlWork
{
    unsigned draws = 0;
    unsigned textureBinds = 0;
    std::set<GLuint> textures;
    std::size_t uploadedBytes = 0;
};

// What one entry of a game does, read from the engine once: the scripts it
// runs, the names of its scene's objects and the GL work of its frame.
struct EntryWork
{
    std::vector<std::string> scripts; // exit, then entry; references as configured
    std::vector<std::string> objectNames;
    FrameGlWork frame;
};
std::map<std::string, EntryWork> entryWork;
// The engine's Lua interface beyond the libraries it opens: global functions
// and tables.
std::vector<std::string> interfaceFunctions;
std::vector<std::string> interfaceTables;

FrameGlWork counted;
PFNGLDRAWARRAYSPROC realDrawArrays;
PFNGLDRAWELEMENTSBASEVERTEXPROC realDrawElementsBaseVertex;
PFNGLDRAWRANGEELEMENTSBASEVERTEXPROC realDrawRangeElementsBaseVertex;
PFNGLBINDTEXTUREPROC realBindTexture;
PFNGLBUFFERDATAPROC realBufferData;
PFNGLBUFFERSUBDATAPROC realBufferSubData;

void GLAPIENTRY countDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++counted.draws;
    realDrawArrays(mode, first, count);
}
void GLAPIENTRY countDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                            GLint baseVertex)
{
    ++counted.draws;
    realDrawElementsBaseVertex(mode, count, type, indices, baseVertex);
}
void GLAPIENTRY countDrawRangeElementsBaseVertex(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                                 const void* indices, GLint baseVertex)
{
    ++counted.draws;
    realDrawRangeElementsBaseVertex(mode, start, end, count, type, indices, baseVertex);
}
void GLAPIENTRY countBindTexture(GLenum target, GLuint texture)
{
    ++counted.textureBinds;
    counted.textures.insert(texture);
    realBindTexture(target, texture);
}
void GLAPIENTRY countBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    if (data)
        counted.uploadedBytes += std::size_t(size);
    realBufferData(target, size, data, usage);
}
void GLAPIENTRY countBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    counted.uploadedBytes += std::size_t(size);
    realBufferSubData(target, offset, size, data);
}

// The GL work of one entry, counted through libepoxy's entry points (the
// engine's frames so far have resolved them).
FrameGlWork countEntryGlWork(const Game& game, Gamecore::PuzzleModel& model)
{
    realDrawArrays = std::exchange(epoxy_glDrawArrays, countDrawArrays);
    realDrawElementsBaseVertex = std::exchange(epoxy_glDrawElementsBaseVertex, countDrawElementsBaseVertex);
    realDrawRangeElementsBaseVertex =
        std::exchange(epoxy_glDrawRangeElementsBaseVertex, countDrawRangeElementsBaseVertex);
    realBindTexture = std::exchange(epoxy_glBindTexture, countBindTexture);
    realBufferData = std::exchange(epoxy_glBufferData, countBufferData);
    realBufferSubData = std::exchange(epoxy_glBufferSubData, countBufferSubData);
    counted = {};
    model.getConfig().loadConfig(game.config, true);
    running->program.frame();
    epoxy_glDrawArrays = realDrawArrays;
    epoxy_glDrawElementsBaseVertex = realDrawElementsBaseVertex;
    epoxy_glDrawRangeElementsBaseVertex = realDrawRangeElementsBaseVertex;
    epoxy_glBindTexture = realBindTexture;
    epoxy_glBufferData = realBufferData;
    epoxy_glBufferSubData = realBufferSubData;
    return std::move(counted);
}

void readInterface(Gamecore::ScriptContext& context)
{
    if (!interfaceFunctions.empty())
        return;
    lua_State* engine = luaL_newstate();
    lua_State* libraries = luaL_newstate();
    context.registerScriptInterface(engine);
    luaopen_math(libraries);
    luaopen_string(libraries);
    luaopen_base(libraries);
    lua_pushnil(engine);
    while (lua_next(engine, LUA_GLOBALSINDEX) != 0)
    {
        if (lua_type(engine, -2) == LUA_TSTRING)
        {
            const std::string name = lua_tostring(engine, -2);
            lua_getglobal(libraries, name.c_str());
            if (lua_isnil(libraries, -1))
            {
                if (lua_isfunction(engine, -1))
                    interfaceFunctions.push_back(name);
                else if (lua_istable(engine, -1))
                    interfaceTables.push_back(name);
            }
            lua_pop(libraries, 1);
        }
        lua_pop(engine, 1);
    }
    lua_close(libraries);
    lua_close(engine);
}

void readEntryWork(const Game& game, Gamecore::PuzzleModel& model)
{
    if (entryWork.count(game.name))
        return;
    readInterface(model.getOwner().getScriptContext());
    EntryWork work;
    for (const std::string* script : {&model.getConfig().getOnExitScript(), &model.getConfig().getOnEnterScript()})
        if (!script->empty())
            work.scripts.push_back(*script);
    std::vector<SceneNode*> nodes;
    running->currentSection()->getScene()->getWorld().collectSubtree(nodes);
    for (const SceneNode* node : nodes)
        work.objectNames.push_back(node->getName().text);
    work.frame = countEntryGlWork(game, model);
    entryWork[game.name] = std::move(work);
}

void BM_Engine_MinigameEntry(benchmark::State& state, const Game& game)
{
    if (!running)
        running = std::make_unique<Program>();
    if (running->failure)
    {
        state.SkipWithError(running->failure->c_str());
        return;
    }
    Gamecore::PuzzleModel* model = running->show(game);
    if (!model)
    {
        state.SkipWithError("the game's section did not show");
        return;
    }
    readEntryWork(game, *model);
    {
        WindowBench::FrameCpu cpu(state);
        for (auto _ : state)
        {
            model->getConfig().loadConfig(game.config, true);
            running->program.frame();
        }
    }
    if (!running->showing(game))
        state.SkipWithError("the game's state was left");
}

// Every element's attributes, read as a configuration reader reads them.
std::size_t walk(const TiXmlElement& element)
{
    std::size_t read = 0;
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        read += std::string(attribute->Value()).size();
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        read += walk(*child);
    return read + 1;
}

int bareNothing(lua_State*)
{
    return 0;
}

// The file read whole through PhysicsFS; empty when it cannot be read.
std::string readFile(const char* path)
{
    PHYSFS_File* file = PHYSFS_openRead(path);
    if (!file)
        return {};
    std::string text(std::size_t(PHYSFS_fileLength(file)), '\0');
    if (PHYSFS_readBytes(file, text.data(), text.size()) != PHYSFS_sint64(text.size()))
        text.clear();
    PHYSFS_close(file);
    return text;
}

int bareInclude(lua_State* L)
{
    const std::string text = readFile(lua_tostring(L, 1));
    if (luaL_loadbuffer(L, text.data(), text.size(), "=prelude") != 0 || lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
    return 0;
}

// A script reference run as the engine runs it: the file behind the include
// line, then its function if it names one.
bool runScript(const std::string& reference)
{
    const Gamecore::ScriptReference parts = Gamecore::ScriptReference::split(reference);
    std::string path = parts.file;
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".lua") != 0)
        path += ".lua";
    const std::string source = Gamecore::ScriptContext::includeLine + readFile(path.c_str());
    const std::unique_ptr<lua_State, void (*)(lua_State*)> luaState(luaL_newstate(), lua_close);
    lua_State* L = luaState.get();
    for (lua_CFunction open : {luaopen_math, luaopen_string, luaopen_base})
    {
        lua_pushcfunction(L, open);
        lua_call(L, 0, 0);
    }
    for (const char* name : {"dofile", "loadfile"})
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    for (const std::string& name : interfaceFunctions)
    {
        lua_pushlightuserdata(L, L);
        lua_pushcclosure(L, bareNothing, 1);
        lua_setglobal(L, name.c_str());
    }
    for (const std::string& name : interfaceTables)
    {
        lua_newtable(L);
        lua_setglobal(L, name.c_str());
    }
    lua_register(L, "include", bareInclude);
    const std::string chunkName = "=" + path;
    if (luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        return false;
    if (!parts.function.empty())
    {
        lua_getglobal(L, parts.function.c_str());
        if (lua_pcall(L, 0, 0, 0) != 0)
            return false;
    }
    return true;
}

// A context of its own beside the engine's, repeating the GL work of an
// engine frame with the rasterizer discarded: its draws of a textured quad's
// strip, each with its share of the frame's texture binds (over as many
// textures as the frame bound) and of the bytes it uploaded into the buffer
// the draws read.
class BareDraws
{
public:
    BareDraws()
    {
        SDL_Window* engineWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext engineContext = SDL_GL_GetCurrentContext();
        window_ = SDL_CreateWindow("bare draws", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
        if (context_)
        {
            const char* vertex = "#version 330 core\nlayout(location = 0) in vec2 position;\nout vec2 uv;\n"
                                 "void main() { uv = position; gl_Position = vec4(position, 0.0, 1.0); }\n";
            const char* fragment = "#version 330 core\nin vec2 uv;\nuniform sampler2D picture;\nout vec4 colour;\n"
                                   "void main() { colour = texture(picture, uv); }\n";
            program_ = glCreateProgram();
            for (const auto& [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}})
            {
                const GLuint shader = glCreateShader(type);
                glShaderSource(shader, 1, &text, nullptr);
                glCompileShader(shader);
                glAttachShader(program_, shader);
                glDeleteShader(shader);
            }
            glLinkProgram(program_);
            glGenVertexArrays(1, &vertexArray_);
            glBindVertexArray(vertexArray_);
            glGenBuffers(1, &buffer_);
            glBindBuffer(GL_ARRAY_BUFFER, buffer_);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(0);
            glEnable(GL_RASTERIZER_DISCARD);
        }
        SDL_GL_MakeCurrent(engineWindow, engineContext);
    }
    ~BareDraws()
    {
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
    }
    BareDraws(const BareDraws&) = delete;
    BareDraws& operator=(const BareDraws&) = delete;

    bool ready() const { return context_ != nullptr; }
    SDL_Window* window() const { return window_; }
    SDL_GLContext context() const { return context_; }

    // Makes the textures and the buffer a frame's work needs; its context current.
    void prepare(const FrameGlWork& frame)
    {
        const std::size_t textureCount = std::max<std::size_t>(frame.textures.size(), 1);
        if (textures_.size() < textureCount)
        {
            const std::size_t made = textures_.size();
            textures_.resize(textureCount);
            glGenTextures(GLsizei(textureCount - made), textures_.data() + made);
            const std::uint32_t texels[16] = {};
            for (std::size_t i = made; i < textureCount; ++i)
            {
                glBindTexture(GL_TEXTURE_2D, textures_[i]);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            }
        }
        const std::size_t quadBytes = 8 * sizeof(GLfloat);
        const std::size_t bytes = std::max(quadBytes, frame.uploadedBytes / std::max(frame.draws, 1u) + 1);
        if (upload_.size() < bytes)
        {
            upload_.assign(bytes, 0);
            glBindBuffer(GL_ARRAY_BUFFER, buffer_);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), upload_.data(), GL_STREAM_DRAW);
        }
    }

    void draw(const FrameGlWork& frame) const
    {
        glUseProgram(program_);
        glBindVertexArray(vertexArray_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        const std::size_t steps = std::max(frame.draws, 1u);
        std::size_t bound = 0;
        std::size_t uploaded = 0;
        for (std::size_t i = 1; i <= steps; ++i)
        {
            for (; bound < frame.textureBinds * i / steps; ++bound)
                glBindTexture(GL_TEXTURE_2D, textures_[bound % frame.textures.size()]);
            const std::size_t upTo = frame.uploadedBytes * i / steps;
            if (upTo > uploaded)
                glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(upTo - uploaded), upload_.data());
            uploaded = upTo;
            if (i <= frame.draws)
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFlush();
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
    std::vector<GLuint> textures_;
    std::vector<unsigned char> upload_;
};

// Made once the engine's window is up; gone with it.
std::unique_ptr<BareDraws> bareDraws;

void BM_Bare_MinigameEntry(benchmark::State& state, const Game& game)
{
    const auto found = entryWork.find(game.name);
    if (found == entryWork.end())
    {
        // The work is read from the engine's run of the same game.
        if (!running)
            running = std::make_unique<Program>();
        if (!running->failure && running->show(game))
            readEntryWork(game, *running->show(game));
    }
    const auto work = entryWork.find(game.name);
    if (work == entryWork.end())
    {
        state.SkipWithError("the engine's entry was not read");
        return;
    }
    if (!bareDraws)
        bareDraws = std::make_unique<BareDraws>();
    if (!bareDraws->ready())
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const EntryWork& entry = work->second;
    std::unordered_map<std::string, std::size_t> objects;
    for (const std::string& name : entry.objectNames)
        objects.emplace(name, objects.size());
    const fs::path file = sampleData / ("resources" + std::string(game.config));
    SDL_Window* engineWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext engineContext = SDL_GL_GetCurrentContext();
    SDL_GL_MakeCurrent(bareDraws->window(), bareDraws->context());
    bareDraws->prepare(entry.frame);
    {
        WindowBench::FrameCpu cpu(state);
        for (auto _ : state)
        {
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            TiXmlDocument document;
            document.Parse(text.c_str());
            const TiXmlElement* root = document.RootElement();
            if (!root)
            {
                state.SkipWithError("the file did not parse");
                break;
            }
            benchmark::DoNotOptimize(walk(*root));
            bool ran = true;
            for (const std::string& script : entry.scripts)
                ran = runScript(script) && ran;
            if (!ran)
            {
                state.SkipWithError("a script did not run");
                break;
            }
            std::size_t seen = 0;
            for (const std::string& name : entry.objectNames)
                seen += objects.find(name)->second;
            benchmark::DoNotOptimize(seen);
            bareDraws->draw(entry.frame);
        }
    }
    SDL_GL_MakeCurrent(engineWindow, engineContext);
}
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("minigame_entry");
    std::vector<BaselineRatio::Pair> pairs;
    for (const Game& game : games)
    {
        const std::string engine = std::string("BM_Engine_MinigameEntry_") + game.name;
        const std::string bare = std::string("BM_Bare_MinigameEntry_") + game.name;
        benchmark::RegisterBenchmark(engine.c_str(), BM_Engine_MinigameEntry, game)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(bare.c_str(), BM_Bare_MinigameEntry, game)->Unit(benchmark::kMicrosecond);
        pairs.push_back({std::string("minigame_entry_") + game.name, engine, bare});
    }
    const int status = BaselineRatio::runInterleaved(argc, argv, pairs, 9);
    bareDraws.reset();
    running.reset();
    return status;
}
