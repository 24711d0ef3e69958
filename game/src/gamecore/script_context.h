#pragma once

#include "game/src/gamecore/compiled_chunks.h"
#include "game/src/gamecore/per_thread_table.h"

#include <boost/noncopyable.hpp>

#include "game/src/helpers/resource_pack.h"

#include <optional>
#include <set>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace Gamecore
{
namespace Sections
{
class ExploreObject;
}

// Runs the game's Lua scripts, each run in a fresh Lua state behind the
// shared prelude, and scans script text for the resources it names. The
// derived context registers the game's Lua interface and its dependent
// functions. Scripts run on the main thread; the dependency scan runs on any
// thread that builds sections or objects, so what a thread is running or
// scanning is kept per thread.
class ScriptContext : private boost::noncopyable
{
public:
    // What a dependent function's argument names; one bit each.
    enum DependencyType : unsigned
    {
        DT_Texture = 1,
        DT_Sound = 2,
        DT_AnimationSet = 4,
        DT_Particles = 8,
        DT_ParticleSet = 16,
        DT_Script = 32,
        DT_Cutscene = 64,
        DT_Section = 128,
        DT_Location = 256,
    };

    struct DependentArg
    {
        int index; // 0 for the call's first argument
        unsigned type;
        std::optional<std::string> prefix; // put in front of the value before it is resolved
    };

    struct DependentFunction
    {
        std::string name;               // the Lua name
        std::vector<DependentArg> args; // sorted by index once the parser is set up
    };

    static constexpr const char* preludePath = "/script_templates/stdafx.lua";
    // How many scripts deep a dependency scan follows; deeper ones are
    // logged and left out.
    static constexpr unsigned maxScanDepth = 32;
    // The first line of every script that is not the prelude itself.
    static const std::string includeLine;

    ScriptContext() = default;
    virtual ~ScriptContext() = default;

    // Registers the game's Lua interface into a new Lua state.
    virtual void registerScriptInterface(lua_State* luaState) = 0;
    // Appends the derived context's entries to dependentFuncs_.
    virtual void registerDependentFunctions() = 0;
    // Refreshes what the derived context caches from the model.
    virtual void refreshCachedState() {}
    // May rewrite a dependent argument's text before the parser reads it.
    virtual void preprocessDependentArg(std::string& /*argument*/, const std::string& /*scriptPath*/,
                                        const Sections::ExploreObject* /*contextObject*/)
    {
    }
    // The path of a location's file.
    virtual std::string resolveLocationPath(const std::string& locationName) = 0;

    // Adds include and the derived context's functions; call once.
    void initDependencyParser();
    const std::vector<DependentFunction>& getDependentFunctions() const { return dependentFuncs_; }

    // The source run or scanned for a script file: the include line and the
    // file's text. False (logged) when the file cannot be read.
    bool prepareFullScriptSource(const std::string& scriptPath, std::string& source) const;

    // Each run logs Lua's error message and goes on.
    void executeLuaScriptFromString(const std::string& source);
    void executeLuaScriptFromFile(const std::string& scriptPath);
    // Runs the file, then its global function.
    void executeLuaScriptFunctionFromFile(const std::string& scriptPath, const std::string& functionName);
    void executeLuaScriptReference(const std::string& reference);

    // Makes the reference's file absolute against the folder of the script
    // running on the calling thread; a function part stays attached.
    void resolveScriptPath(std::string& reference) const;

    // The calling thread's running script: its path or "<from_string>", an
    // empty text when it runs none.
    const std::string& getCurrentScriptName() const;
    // The explore object whose script runs on the calling thread, or null.
    Sections::ExploreObject* getCurrentExploreObject() const;
    void pushExecutionRecord(const std::string& scriptName, Sections::ExploreObject* object = nullptr);
    void popExecutionRecord();

    // Scans a source (not run) for the resources its dependent calls name,
    // following included scripts and cutscene files, into the pack. Only the
    // types in the mask are gathered. A scan without an object and without
    // locations is kept and given again while its source and every script
    // and cutscene file it read still read the same.
    void parseScriptForDependencies(const std::string& source, const std::string& scriptPath,
                                    const Sections::ExploreObject* contextObject, Helpers::ResourcePack& pack,
                                    unsigned dependencyTypesMask);
    // The recursive steps of a scan; each script file is scanned once per
    // scan, whatever function part its references carry.
    void parseCutsceneForDependencies(const std::string& cutscenePath, Helpers::ResourcePack& pack,
                                      unsigned dependencyTypesMask);
    void parseReferencedScriptForDependencies(const std::string& scriptPath, Helpers::ResourcePack& pack,
                                              unsigned dependencyTypesMask);
    // The running scan read a file it does not record (a particle layout):
    // it is not kept.
    void keepNoScan();

    // The derived context's class name, for log prefixes.
    std::string getClassName() const;

protected:
    // Sets the global include(path): runs another script, read through the
    // virtual file system, in the calling state; a relative path is resolved
    // against the running script.
    void registerInclude(lua_State* luaState);
    // Loads a script's text as luaL_loadbuffer does, compiling it only when
    // its name was last loaded with another text.
    int loadChunk(lua_State* luaState, std::string_view text, const std::string& chunkName);

    std::vector<DependentFunction> dependentFuncs_;

private:
    struct ExecutionRecord
    {
        std::string scriptName;
        Sections::ExploreObject* object;
    };
    // Records over a deque: those below the top keep their place, so a name
    // handed out stays valid while a nested run pushes more. Popped records
    // stay for reuse, so that a push once per event does not allocate.
    struct ExecutionStack
    {
        std::deque<ExecutionRecord> records;
        std::size_t depth = 0;
    };
    // A file a scan read, as prepareFullScriptSource (a script) or whole (a
    // cutscene) reads it; no text when it could not be read.
    struct FileRead
    {
        std::string path;
        bool script;
        std::optional<std::string> text;

        static FileRead now(const std::string& path, bool script, const ScriptContext& context);
        bool operator==(const FileRead& other) const = default;
    };
    // The files one scan on a thread has reached, and how many scripts deep
    // it is now; while a scan that may be kept runs, what it read.
    struct ScanRecord
    {
        std::set<std::string> scannedFiles;
        unsigned depth = 0;
        std::vector<FileRead>* reads = nullptr;
    };
    struct KeptScan
    {
        std::string source;
        unsigned dependencyTypesMask;
        std::vector<FileRead> reads;
        Helpers::ResourcePack found;
    };

    static int include(lua_State* luaState);
    void run(const std::string& source, const std::string& scriptName, const std::string* functionName);
    void privateParseScriptForDependencies(const std::string& source, const std::string& scriptPath,
                                           const Sections::ExploreObject* contextObject, Helpers::ResourcePack& pack,
                                           unsigned dependencyTypesMask);

    void recordRead(const std::string& path, bool script, const std::optional<std::string>& text);
    void scan(const std::string& source, const std::string& scriptPath, const Sections::ExploreObject* contextObject,
              Helpers::ResourcePack& pack, unsigned dependencyTypesMask);

    CompiledChunks chunks_;
    mutable PerThreadTable<ScanRecord> scans_;
    std::mutex keptScansLock_;
    std::map<std::string, KeptScan> keptScans_; // by script path
    mutable PerThreadTable<ExecutionStack> executionRecords_;
};
}
