/*
 * Runs Lua scripts, a fresh state for each run, and scans script text for the resources it names.
 * The execute methods put the prelude's include before the text and hand it to run, which keeps a
 * record on the calling thread so that relative paths can be resolved. Scans start at
 * parseScriptForDependencies, which reuses a kept scan while the files behind it read the same,
 * and otherwise parses the script and those it reaches. initDependencyParser has to run before the
 * first scan.
 */
#include "game/src/gamecore/script_context.h"

#include "game/src/gamecore/lua_block_pool.h"
#include "game/src/gamecore/script_dependency_parser.h"
#include "game/src/gamecore/script_reference.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <boost/core/demangle.hpp>

#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string_view>
#include <typeinfo>

namespace Gamecore
{
const std::string ScriptContext::includeLine = std::string("include(\"") + preludePath + "\")\n";

namespace
{
const std::string fromStringName = "<from_string>";
// getCurrentScriptName returns a reference, so the answer for an idle thread needs an object that
// outlives the call.
const std::string noScriptName;

struct LuaStateCloser
{
    void operator()(lua_State* luaState) const { lua_close(luaState); }
};
using LuaStatePtr = std::unique_ptr<lua_State, LuaStateCloser>;

// Only a path whose first ".lua" ends it counts as having the extension.
std::string withLuaExtension(std::string path)
{
    const std::size_t extension = path.find(".lua");
    if (extension == std::string::npos || extension + 4 != path.size())
        path += ".lua";
    return path;
}

void logLuaError(lua_State* luaState)
{
    // lua_tostring gives null for an error object such as a table. The pop has to wait until the
    // message is logged, as the text belongs to the value on the stack.
    const char* message = lua_tostring(luaState, -1);
    ORB_LOG_ERROR("%s", message ? message : "(error object is not a string)");
    lua_pop(luaState, 1);
}

// Keeps an execution record on the calling thread for one run.
class ExecutionRecordScope
{
public:
    ExecutionRecordScope(ScriptContext& context, const std::string& scriptName) : context_(context)
    {
        context_.pushExecutionRecord(scriptName);
    }
    ~ExecutionRecordScope() { context_.popExecutionRecord(); }
    // A copy would pop the same record a second time.
    ExecutionRecordScope(const ExecutionRecordScope&) = delete;
    ExecutionRecordScope& operator=(const ExecutionRecordScope&) = delete;

private:
    ScriptContext& context_;
};
}

void ScriptContext::initDependencyParser()
{
    // The table is built once for a context; a second call would add include again.
    ORB_CHECK(dependentFuncs_.empty());
    dependentFuncs_.push_back({"include", {{0, DT_Script, std::nullopt}}});
    registerDependentFunctions();
    // Arguments end up in index order however they were registered, and those with the same index
    // keep their order.
    for (DependentFunction& function : dependentFuncs_)
        std::stable_sort(function.args.begin(), function.args.end(),
                         [](const DependentArg& a, const DependentArg& b) { return a.index < b.index; });
}

bool ScriptContext::prepareFullScriptSource(const std::string& scriptPath, std::string& source) const
{
    const std::string filePath = withLuaExtension(ScriptReference::split(scriptPath).file);
    LoggerPrefix prefix("%s::prepareFullScriptSource()", getClassName().c_str());
    const std::unique_ptr<char[]> contents = PhysFsExt::stringFromFile(filePath.c_str());
    if (!contents)
        return false;
    // The prelude gets no include line, or it would include itself.
    if (filePath == preludePath)
        source.clear();
    else
    {
        ORB_CHECK(filePath.find("stdafx") == std::string::npos);
        source = includeLine;
    }
    source += contents.get();
    return true;
}

void ScriptContext::executeLuaScriptFromString(const std::string& source)
{
    run(includeLine + source, fromStringName, nullptr);
}

void ScriptContext::executeLuaScriptFromFile(const std::string& scriptPath)
{
    LoggerPrefix prefix("%s::executeLuaScriptFromFile", getClassName().c_str());
    std::string source;
    if (!prepareFullScriptSource(scriptPath, source))
        return;
    run(source, withLuaExtension(ScriptReference::split(scriptPath).file), nullptr);
}

void ScriptContext::executeLuaScriptFunctionFromFile(const std::string& scriptPath, const std::string& functionName)
{
    LoggerPrefix prefix("%s::executeLuaScriptFromFile", getClassName().c_str());
    // The path is not split here: the function comes as its own argument, and
    // executeLuaScriptReference passes the file part alone.
    const std::string filePath = withLuaExtension(scriptPath);
    const std::unique_ptr<char[]> contents = PhysFsExt::stringFromFile(filePath.c_str());
    if (!contents)
    {
        ORB_LOG_ERROR("executeLuaScriptFromFile(): can't find '%s'", filePath.c_str());
        return;
    }
    run(includeLine + contents.get(), filePath, &functionName);
}

void ScriptContext::executeLuaScriptReference(const std::string& reference)
{
    const ScriptReference parts = ScriptReference::split(reference);
    if (parts.function.empty())
        executeLuaScriptFromFile(parts.file);
    else
        executeLuaScriptFunctionFromFile(parts.file, parts.function);
}

void ScriptContext::run(const std::string& source, const std::string& scriptName, const std::string* functionName)
{
    // Declared first so that the state is closed after the record is popped.
    LuaStatePtr luaState;
    // Pushed before the interface is registered and the chunk runs, so that both already find this
    // script as the current one.
    const ExecutionRecordScope record(*this, scriptName);
    luaState.reset(LuaBlockPool::newState());
    ORB_CHECK(luaState);
    if (!luaState)
        return;
    registerScriptInterface(luaState.get());

    LoggerPrefix prefix("%s", scriptName.c_str());
    // Lua shows a chunk name that starts with "=" without the sign and as plain text, so error
    // messages carry the script's path.
    const std::string chunkName = "=" + scriptName;
    // Either call leaves one error object on the stack when it fails, and logLuaError pops it.
    if (loadChunk(luaState.get(), source, chunkName) != 0 || lua_pcall(luaState.get(), 0, 0, 0) != 0)
    {
        logLuaError(luaState.get());
        return;
    }
    if (functionName)
    {
        // The chunk has run by now, so functions it defines are globals. A name it did not define
        // gives nil, and calling that ends in the log like other script errors.
        lua_getglobal(luaState.get(), functionName->c_str());
        if (lua_pcall(luaState.get(), 0, 0, 0) != 0)
            logLuaError(luaState.get());
    }
}

void ScriptContext::registerInclude(lua_State* luaState)
{
    // include is a static function, so the context travels as the closure's upvalue and must
    // outlive the state.
    lua_pushlightuserdata(luaState, this);
    lua_pushcclosure(luaState, &include, 1);
    lua_setglobal(luaState, "include");
}

int ScriptContext::include(lua_State* luaState)
{
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("called with invalid arguments");
        return 0;
    }
    ScriptContext& context = *static_cast<ScriptContext*>(lua_touserdata(luaState, lua_upvalueindex(1)));
    std::string path = lua_tostring(luaState, 1);
    // No record is pushed for an included file, so relative names inside it are resolved against
    // the script of the innermost record, not against the included file.
    context.resolveScriptPath(path);
    // Unlike withLuaExtension this looks only at the last four characters: x.lua.lua stays as it
    // is here but gets a third ".lua" there.
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".lua") != 0)
        path += ".lua";
    const std::unique_ptr<char[]> contents = PhysFsExt::stringFromFile(path.c_str());
    if (!contents)
        return 0;
    const std::string chunkName = "=" + path;
    // The file runs in the caller's state, so its globals are there for the including script. A
    // failure is logged and include returns normally, letting that script go on.
    if (context.loadChunk(luaState, contents.get(), chunkName) != 0 || lua_pcall(luaState, 0, 0, 0) != 0)
        logLuaError(luaState);
    return 0;
}

int ScriptContext::loadChunk(lua_State* luaState, std::string_view text, const std::string& chunkName)
{
    return chunks_.load(luaState, text, chunkName);
}

void ScriptContext::resolveScriptPath(std::string& reference) const
{
    ScriptReference parts = ScriptReference::split(reference);
    // Only the file part is made absolute; the function part is joined on again unchanged.
    parts.file = makeAbsoluteResourcePath(parts.file.c_str(), getCurrentScriptName());
    reference = parts.join();
}

const std::string& ScriptContext::getCurrentScriptName() const
{
    const ExecutionStack& stack = executionRecords_.ofThisThread();
    // The reference points into the record, which a later push can move or overwrite: copy the
    // name to keep it longer.
    return stack.depth == 0 ? noScriptName : stack.records[stack.depth - 1].scriptName;
}

Sections::ExploreObject* ScriptContext::getCurrentExploreObject() const
{
    const ExecutionStack& stack = executionRecords_.ofThisThread();
    return stack.depth == 0 ? nullptr : stack.records[stack.depth - 1].object;
}

void ScriptContext::pushExecutionRecord(const std::string& scriptName, Sections::ExploreObject* object)
{
    ExecutionStack& stack = executionRecords_.ofThisThread();
    // depth, not the vector's size, tells how many records are in use. Those above it are left
    // from earlier runs and are overwritten, which lets their strings reuse their memory.
    if (stack.depth == stack.records.size())
        stack.records.push_back({scriptName, object});
    else
    {
        ExecutionRecord& record = stack.records[stack.depth];
        record.scriptName.assign(scriptName);
        record.object = object;
    }
    ++stack.depth;
}

void ScriptContext::popExecutionRecord()
{
    ExecutionStack& stack = executionRecords_.ofThisThread();
    ORB_CHECK(stack.depth > 0);
    if (stack.depth > 0)
        --stack.depth;
}

// Reads the file in the form in which recordRead stored it, scripts with their include line and
// other files as they are. An unreadable file gives no text, so a file that has appeared since
// also counts as changed.
ScriptContext::FileRead ScriptContext::FileRead::now(const std::string& path, bool script, const ScriptContext& context)
{
    FileRead read{path, script, std::nullopt};
    if (script)
    {
        std::string source;
        if (context.prepareFullScriptSource(path, source))
            read.text = std::move(source);
    }
    else if (const std::unique_ptr<char[]> contents = PhysFsExt::stringFromFile(path.c_str()))
        read.text = contents.get();
    return read;
}

void ScriptContext::recordRead(const std::string& path, bool script, const std::optional<std::string>& text)
{
    // reads is null when the running scan is not to be kept, and then nothing is noted.
    if (std::vector<FileRead>* reads = scans_.ofThisThread().reads)
        reads->push_back({path, script, text});
}

void ScriptContext::keepNoScan()
{
    // The null is the signal: parseScriptForDependencies still hands over what the scan found but
    // does not store it.
    scans_.ofThisThread().reads = nullptr;
}

void ScriptContext::scan(const std::string& source, const std::string& scriptPath,
                         const Sections::ExploreObject* contextObject, Helpers::ResourcePack& pack,
                         unsigned dependencyTypesMask)
{
    std::set<std::string>& parsedScripts = scans_.ofThisThread().scannedFiles;
    // The set belongs to one scan on this thread. A second scan started inside the first would
    // clear the files already visited.
    ORB_CHECK(parsedScripts.empty());
    privateParseScriptForDependencies(source, scriptPath, contextObject, pack, dependencyTypesMask);
    parsedScripts.clear();
}

void ScriptContext::parseScriptForDependencies(const std::string& source, const std::string& scriptPath,
                                               const Sections::ExploreObject* contextObject,
                                               Helpers::ResourcePack& pack, unsigned dependencyTypesMask)
{
    // An object's variables and the model's location paths change under
    // the same text.
    if (contextObject || (dependencyTypesMask & DT_Location))
    {
        scan(source, scriptPath, contextObject, pack, dependencyTypesMask);
        return;
    }
    const auto addFound = [&pack](const Helpers::ResourcePack& found) {
        for (const std::string& path : found.getTextures())
            pack.addTexture(path);
        for (const std::string& path : found.getSounds())
            pack.addSound(path);
        for (const std::string& path : found.getMaterials())
            pack.addMaterial(path);
        for (const std::string& path : found.getAnimationSets())
            pack.addAnimationSet(path);
        for (const std::string& name : found.getSections())
            pack.addSection(name);
    };
    {
        const std::lock_guard lock(keptScansLock_);
        const auto kept = keptScans_.find(scriptPath);
        // Source and mask are compared first, so the files are read again only for a scan that
        // could still match. One changed file is enough to scan anew.
        if (kept != keptScans_.end() && kept->second.source == source &&
            kept->second.dependencyTypesMask == dependencyTypesMask &&
            std::all_of(kept->second.reads.begin(), kept->second.reads.end(),
                        [this](const FileRead& read) { return FileRead::now(read.path, read.script, *this) == read; }))
        {
            addFound(kept->second.found);
            return;
        }
    }
    // The scan collects into a pack of its own, so that what is kept holds only its own finds and
    // not what the caller's pack had before.
    KeptScan scanned{source, dependencyTypesMask, {}, {}};
    ScanRecord& record = scans_.ofThisThread();
    record.reads = &scanned.reads;
    scan(source, scriptPath, nullptr, scanned.found, dependencyTypesMask);
    const bool keep = record.reads != nullptr;
    // reads points into scanned, so it is cleared before scanned is moved from or destroyed; a
    // later scan that keeps nothing relies on finding null.
    record.reads = nullptr;
    addFound(scanned.found);
    if (!keep)
        return;
    // The lock was released during the scan, so two threads may have scanned the same script; the
    // later result replaces the earlier.
    const std::lock_guard lock(keptScansLock_);
    keptScans_.insert_or_assign(scriptPath, std::move(scanned));
}

void ScriptContext::parseReferencedScriptForDependencies(const std::string& scriptPath, Helpers::ResourcePack& pack,
                                                         unsigned dependencyTypesMask)
{
    ORB_CHECK(dependencyTypesMask & DT_Script);
    // The scan goes on from the file alone: a function part neither makes it
    // another script nor becomes part of the folder its relative names use.
    const std::string file = ScriptReference::split(scriptPath).file;
    const std::string scannedFile = withLuaExtension(file);
    const ScanRecord& scan = scans_.ofThisThread();
    // Nothing needs recording on this return: the file was recorded when first reached, or it is
    // the scan's own script, whose text is compared as the source.
    if (scan.scannedFiles.count(scannedFile) != 0)
        return;
    // Scripts nest as calls on the C++ stack, so a long chain ends in an error here. The scan's
    // own script counts as 1: with a limit of 3, a script reached while three are being parsed is
    // refused.
    if (scan.depth >= maxScanDepth)
    {
        ORB_LOG_ERROR("script '%s' not scanned: scripts reach more than %u deep", scannedFile.c_str(), maxScanDepth);
        return;
    }
    std::string source;
    const bool read = prepareFullScriptSource(scriptPath, source);
    // A failed read is recorded too, so that the kept scan is dropped once the file can be read.
    recordRead(scriptPath, true, read ? std::optional<std::string>(source) : std::nullopt);
    if (read)
        privateParseScriptForDependencies(source, file, nullptr, pack, dependencyTypesMask);
}

void ScriptContext::parseCutsceneForDependencies(const std::string& cutscenePath, Helpers::ResourcePack& pack,
                                                 unsigned dependencyTypesMask)
{
    ORB_CHECK(dependencyTypesMask & DT_Script);
    const std::unique_ptr<char[]> contents = PhysFsExt::stringFromFile(cutscenePath.c_str());
    recordRead(cutscenePath, false, contents ? std::optional<std::string>(contents.get()) : std::nullopt);
    if (!contents)
        return;
    const std::string text = contents.get();
    static constexpr std::string_view srcAttribute = "src=\"";
    for (const char* tag : {"<next_script", "<skip_script"})
    {
        const std::size_t tagAt = text.find(tag);
        // A tag that is not found passes npos on as src, so one check covers both misses.
        const std::size_t src = tagAt == std::string::npos ? tagAt : text.find(srcAttribute, tagAt);
        if (src == std::string::npos)
            continue;
        // For src="a.lua" the five characters of srcAttribute are skipped and the value runs up to
        // the next quote, giving a.lua.
        const std::size_t valueAt = src + srcAttribute.size();
        const std::size_t valueEnd = text.find('"', valueAt);
        if (valueEnd == std::string::npos)
            continue;
        const std::string value = text.substr(valueAt, valueEnd - valueAt);
        LoggerPrefix prefix("cutscene \"%s\"", cutscenePath.c_str());
        // The name is taken relative to the cutscene's own path, not to the script that led to it.
        parseReferencedScriptForDependencies(makeAbsoluteResourcePath(value.c_str(), cutscenePath), pack,
                                             dependencyTypesMask);
    }
}

void ScriptContext::privateParseScriptForDependencies(const std::string& source, const std::string& scriptPath,
                                                      const Sections::ExploreObject* contextObject,
                                                      Helpers::ResourcePack& pack, unsigned dependencyTypesMask)
{
    LoggerPrefix prefix("%s::privateParseScriptForDependencies() - %s", getClassName().c_str(), scriptPath.c_str());
    ORB_CHECK(!dependentFuncs_.empty());
    ScanRecord& scan = scans_.ofThisThread();
    std::set<std::string>& parsedScripts = scan.scannedFiles;
    const std::string scannedFile = withLuaExtension(scriptPath);
    ORB_CHECK(parsedScripts.find(scannedFile) == parsedScripts.end());
    // Inserted before parsing, so a script that reaches itself, directly or through others, is
    // found in the set and not entered again.
    parsedScripts.insert(scannedFile);
    ++scan.depth;
    ScriptDependencyParser(*this, pack, dependencyTypesMask).parse(source, scriptPath, contextObject);
    --scan.depth;
}

std::string ScriptContext::getClassName() const
{
    // typeid may give a mangled name; demangling keeps the log prefixes readable.
    return boost::core::demangle(typeid(*this).name());
}
}
