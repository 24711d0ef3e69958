/*
 * Runs one object of a section as a state machine whose changes may be animated by transfers.
 * States must be added before setScript, which scans the script for what each known state needs.
 * Later initView builds the views, loads the pack and compiles the script, after which gotoState
 * changes the state and update carries transfers, script events and timers forward. The current
 * state is already the new one when a transfer starts, so code that needs a settled object has to
 * ask for the stable state.
 */
#include "game/src/gamecore/explore_object.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/script_context.h"
#include "game/src/gamecore/transfer.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <boost/core/demangle.hpp>

#include <lua.hpp>

#include <algorithm>
#include <typeinfo>

namespace Gamecore::Sections
{
namespace
{
constexpr const char* stateSeparator = "---";

// States without a root node have nothing to show and are passed over.
void showStateView(ExploreObjectState& state)
{
    SceneNode* root = state.getRoot();
    if (!root)
        return;
    root->setEnabled(true);
    root->getScene().forceRefresh(root);
}

// One state's part of an object script: the state's name and where its part
// begins and ends.
struct ScriptPart
{
    std::string stateName;
    std::size_t begin;
    std::size_t end;
};

// Everything before the first separator belongs to no part; the caller treats it as the header.
// For "local a=1\n---idle\nf()\n---open\ng()" the parts are "idle" from 10 to 22 and "open" from
// 22 to 33. The search knows no Lua syntax, so three dashes in a row start a part wherever they
// stand, even inside a string or a longer comment.
std::vector<ScriptPart> splitScript(const std::string& source)
{
    std::vector<ScriptPart> parts;
    std::size_t begin = source.find(stateSeparator);
    while (begin != std::string::npos)
    {
        // The 3 is the length of stateSeparator and must change with it.
        const std::size_t nameBegin = begin + 3;
        std::size_t nameEnd = source.find_first_of("\r\n \t", nameBegin);
        if (nameEnd == std::string::npos)
            nameEnd = source.size();
        const std::size_t next = source.find(stateSeparator, nameBegin);
        const std::size_t end = next == std::string::npos ? source.size() : next;
        // The name also ends where the next separator begins: "---a---b" gives the names "a" and
        // "b", although no white space stands between them.
        parts.push_back({source.substr(nameBegin, std::min(nameEnd, end) - nameBegin), begin, end});
        begin = next;
    }
    return parts;
}
}

// The paths are built from the members and not from the moved-from parameter, so name_,
// sectionPath_ and fullPath_ must stay declared in this order. An object "door" in section "hall"
// of location "house" gets "hall.door" and "house.hall.door".
ExploreObject::ExploreObject(Explore& section, std::string name)
    : section_(section), name_(std::move(name)), sectionPath_(section.getName() + "." + name_),
      fullPath_(section.getLocation().getName() + "." + sectionPath_)
{
}

ExploreObject::~ExploreObject()
{
    if (hasView_)
        deinitView();
}

ExploreObjectState* ExploreObject::addState(std::unique_ptr<ExploreObjectState> state)
{
    const std::string& name = state->getName();
    if (states_.contains(name))
    {
        ORB_LOG_ERROR("ExploreObject::addState: trying to add the same state '%s'", name.c_str());
        return nullptr;
    }
    // The plain pointer, and the name reference taken above, stay valid after the move, because
    // only ownership passes to the map and the state itself stays where it is.
    ExploreObjectState* stored = state.get();
    states_.emplace(name, std::move(state));
    return stored;
}

ExploreObjectState* ExploreObject::findState(const std::string& name) const
{
    const auto found = states_.find(name);
    return found == states_.end() ? nullptr : found->second.get();
}

void ExploreObject::forEachState(const std::function<void(ExploreObjectState&)>& function) const
{
    for (const auto& [name, state] : states_)
        function(*state);
}

void ExploreObject::addTransfer(const std::string& from, const std::string& to, TransferPtr transfer)
{
    // Unlike a second state of one name, a second transfer for the same pair replaces the first.
    transfers_[{from, to}] = std::move(transfer);
}

ExploreObjectStateTransfers::Transfer* ExploreObject::findTransfer(const std::string& from, const std::string& to) const
{
    const auto found = transfers_.find({from, to});
    return found == transfers_.end() ? nullptr : found->second.get();
}

bool ExploreObject::gotoState(const std::string& name, bool force)
{
    ExploreObjectState* next = findState(name);
    if (!next)
    {
        ORB_LOG_ERROR("ExploreObject::gotoState: trying to go in unexistent state '%s'", name.c_str());
        return false;
    }
    if (!enterState(*next, force))
        return false;

    // After the view lock is let go: the priorities call the resource system,
    // whose loader threads take view locks inside a resource's loading mutex.
    if (previousState_)
    {
        // Leaving a state that names sections matters as much as entering one, so either side
        // triggers the update. The first state ever entered has no predecessor and triggers none.
        if (!previousState_->getSections().empty() || !currentState_->getSections().empty())
            section_.getLocation().updateSectionsPriorities();
        if (!previousState_->getLocations().empty() || !currentState_->getLocations().empty())
            section_.getLocation().getModel().updateSectionsPriorities();
    }
    return true;
}

bool ExploreObject::enterState(ExploreObjectState& next, bool force)
{
    // A loader thread may be building or tearing down the section's view.
    const std::lock_guard lock(section_.getViewLock());
    // While the section's view is being built, or before this object has one, only the state
    // pointers change and no transfer starts; syncStateViews later shows whichever state is
    // current by then.
    const bool viewShown = !section_.isViewBuilding() && hasView_;

    if (currentTransfer_)
    {
        if (!force)
        {
            ORB_LOG_ERROR("ExploreObject::gotoState: trying to change state of object '%s' to '%s' while it is in "
                          "transfer from state to state",
                          name_.c_str(), next.getName().c_str());
            return false;
        }
        // A forced change cuts the transfer short and shows the new state directly, even if a
        // transfer is registered for that pair. previousState_ keeps the state the interrupted
        // transfer came from: forcing C during A to B leaves A as previous and C as current.
        currentTransfer_->doInterrupt();
        currentTransfer_->setStarted(false);
        currentTransfer_->setFinished(true);
        currentTransfer_.reset();
        currentState_ = &next;
        stateEntered_ = false;
        // Transfers start only with a view, and deinitView drops the running one, so a running
        // transfer implies a view.
        ORB_CHECK(hasView());
        if (viewShown)
            showStateView(next);
        return true;
    }

    // Going to the state that is already current is a full change too: both pointers then name the
    // same state, and stateEntered_ is cleared again.
    previousState_ = currentState_;
    if (previousState_ && viewShown)
        if (SceneNode* root = previousState_->getRoot())
            root->setEnabled(false);

    // With no state before, the name is empty, so only a transfer registered from an empty name
    // can animate the first entry.
    const std::string from = previousState_ ? previousState_->getName() : std::string();
    currentState_ = &next;
    stateEntered_ = false;

    if (viewShown)
    {
        const auto transfer = transfers_.find({from, next.getName()});
        if (transfer == transfers_.end())
            showStateView(next);
        else
        {
            currentTransfer_ = transfer->second;
            // The same transfer object serves every change between these two states, so the flags
            // left by its last run must be reset; a finished flag still set would end it at the
            // next update.
            currentTransfer_->setStarted(true);
            currentTransfer_->setFinished(false);
            currentTransfer_->doStart(*this, from, next.getName());
        }
    }
    return true;
}

// None has two meanings here: a transfer is running, or no state was ever set.
ExploreObjectState* ExploreObject::getCurrentStateIfStable() const
{
    return currentTransfer_ ? nullptr : currentState_;
}

void ExploreObject::setScript(const std::string& absolutePath)
{
    scriptPath_ = absolutePath;
    resourcePack_ = Helpers::ResourcePack();
    loadScript(true);
}

void ExploreObject::loadScript(bool dependencyMode)
{
    if (!scriptPath_)
        return;
    ScriptContext& context = section_.getLocation().getModel().getScriptContext();
    std::string source;
    if (!context.prepareFullScriptSource(*scriptPath_, source))
        return;
    if (dependencyMode)
    {
        // The whole script fills the object's own pack with everything except sections and
        // locations. Those are gathered per state in the next step, because the priorities depend
        // on which state is current.
        context.parseScriptForDependencies(source, *scriptPath_, this, resourcePack_,
                                           ~unsigned(ScriptContext::DT_Section | ScriptContext::DT_Location));
        scanStateDependencies(source);
    }
    else
        compileStates(source);
}

void ExploreObject::forEachStateChunk(const std::string& source, const StateChunkFunction& function)
{
    const std::vector<ScriptPart> parts = splitScript(source);
    if (parts.empty())
    {
        ORB_LOG_WARNING("Location::loadObjectScript: Empty script '%s'", scriptPath_->c_str());
        return;
    }
    // The header is put before each part, so what it defines is there for each state, but as a
    // separate copy: a header variable changed in one state's Lua is not changed in another's.
    const std::string_view header(source.data(), parts.front().begin);
    std::string chunk;
    for (const ScriptPart& part : parts)
    {
        ExploreObjectState* state = findState(part.stateName);
        if (!state)
        {
            ORB_LOG_WARNING("Location::loadObjectScript: state '%s' not described in object '%s'",
                            part.stateName.c_str(), name_.c_str());
            continue;
        }
        // The separator line stays in: to Lua it is a comment.
        chunk.assign(header);
        chunk.append(source, part.begin, part.end - part.begin);
        // A function that returns false ends the walk, so the parts after it are not handled at
        // all.
        if (!function(*state, chunk))
            return;
    }
}

void ExploreObject::scanStateDependencies(const std::string& source)
{
    ScriptContext& context = section_.getLocation().getModel().getScriptContext();
    forEachStateChunk(source, [&](ExploreObjectState& state, const std::string& chunk) {
        Helpers::ResourcePack pack;
        context.parseScriptForDependencies(chunk, *scriptPath_ + ":" + state.getName(), this, pack,
                                           ScriptContext::DT_Section | ScriptContext::DT_Location);
        state.setSections(pack.getSections());
        state.setLocations(pack.getLocations());
        return true;
    });
}

// Gives each described state a Lua state of its own, which the ExploreObjectState keeps once its
// chunk has loaded and run. The first chunk that fails stops the work: states compiled earlier
// keep their Lua state, later ones get none from this call.
void ExploreObject::compileStates(const std::string& source)
{
    ScriptContext& context = section_.getLocation().getModel().getScriptContext();
    // The leading "=" makes Lua show the path as it stands in its messages, instead of as quoted
    // source text.
    const std::string chunkName = "=" + *scriptPath_;
    forEachStateChunk(source, [&](ExploreObjectState& state, const std::string& chunk) {
        lua_State* luaState = luaL_newstate();
        ORB_CHECK(luaState);
        if (!luaState)
            return false;
        context.registerScriptInterface(luaState);
        // The header's top-level code runs here, once per state.
        context.pushExecutionRecord(*scriptPath_, this);
        const bool compiled = luaL_loadbuffer(luaState, chunk.data(), chunk.size(), chunkName.c_str()) == 0 &&
                              lua_pcall(luaState, 0, 0, 0) == 0;
        // Popped before the result is looked at, so that the record is removed on failure as well.
        context.popExecutionRecord();
        if (!compiled)
        {
            ORB_LOG_ERROR("Location::loadObjectScript: Error while compiling Lua state %s in file'%s'",
                          state.getName().c_str(), scriptPath_->c_str());
            // The message belongs to the Lua state and must be read before lua_close frees it.
            ORB_LOG_ERROR("%s", lua_tostring(luaState, -1));
            lua_close(luaState);
            return false;
        }
        state.setLuaState(luaState);
        return true;
    });
}

void ExploreObject::initView(SceneNode& parent)
{
    LoggerPrefix prefix("Object '%s'", name_.c_str());
    for (auto& [name, state] : states_)
        state->initView(parent);
    for (auto& [pair, transfer] : transfers_)
        transfer->initView(parent);
    // The pack was filled by setScript and is loaded before the script is compiled, as compiling
    // already runs the script's top-level code.
    resourcePack_.load();
    loadScript(false);
    // enterState reads hasView_ under this lock. Setting the flag and matching the views in one
    // locked step keeps a state change from falling between the two.
    const std::lock_guard lock(section_.getViewLock());
    hasView_ = true;
    syncStateViews();
}

void ExploreObject::syncStateViews()
{
    // During a transfer no state's view is shown, not even the current one's; update shows it when
    // the transfer finishes.
    for (auto& [name, state] : states_)
        if (SceneNode* root = state->getRoot())
            root->setEnabled(state.get() == currentState_ && !currentTransfer_);
}

void ExploreObject::deinitView()
{
    // The flag goes first and the Lua states are closed while the views still exist. Dropping the
    // transfer at the end loses no state change, since currentState_ has been its target from the
    // start.
    hasView_ = false;
    for (auto& [name, state] : states_)
        state->closeLuaState();
    for (auto& [pair, transfer] : transfers_)
        transfer->deinitView();
    for (auto& [name, state] : states_)
        state->deinitView();
    currentTransfer_.reset();
}

void ExploreObject::update(float dt)
{
    if (currentTransfer_)
    {
        currentTransfer_->update(dt);
        if (currentTransfer_->isFinished())
        {
            // Letting go of the transfer before the code below means that the new state gets its
            // first onUpdate in this same update.
            currentTransfer_.reset();
            ORB_CHECK(currentState_);
            if (currentState_)
                showStateView(*currentState_);
        }
    }
    if (!currentTransfer_ && currentState_)
        currentState_->executeEvent("onUpdate", {sectionPath_});

    // Shared by every object: filled and emptied within one update on the
    // main thread, so expiries cost no allocation once it has grown.
    static std::vector<std::string> expired;
    for (auto timer = timers_.begin(); timer != timers_.end();)
    {
        // Timers run on during transfers. One of 0.05 seconds with steps of 0.03 has 0.02 left
        // after the first update and expires in the second. A timer started at zero or less is not
        // counted down and stays until it is discarded.
        if (timer->second > 0.0f)
        {
            timer->second -= dt;
            if (timer->second <= 0.0f)
            {
                expired.push_back(timer->first);
                timer = timers_.erase(timer);
                continue;
            }
        }
        ++timer;
    }
    if (!expired.empty())
    {
        // The expired timers have already left the map, so a callback may start one of the same
        // name again. Those that run out during a transfer are dropped without a callback.
        if (!currentTransfer_ && currentState_)
            for (const std::string& timerName : expired)
                currentState_->callTimer(timerName);
        expired.clear();
    }

    for (auto& [name, state] : states_)
        if (state->hasView())
            state->updateLocator();
}

bool ExploreObject::startTimer(const std::string& name, float seconds)
{
    if (!timers_.emplace(name, seconds).second)
    {
        ORB_LOG_ERROR("Gamecore::Explore: trying to add already launched timer '%s'", name.c_str());
        return false;
    }
    return true;
}

void ExploreObject::discardTimer(const std::string& name)
{
    timers_.erase(name);
}

bool ExploreObject::hasTimer(const std::string& name) const
{
    return timers_.contains(name);
}

const std::string* ExploreObject::findVariable(const std::string& name) const
{
    const auto found = variables_.find(name);
    return found == variables_.end() ? nullptr : &found->second;
}

void ExploreObject::serialize(SerializeArchive& arc)
{
    LoggerPrefix prefix("%s::serialize() (object '%s')", boost::core::demangle(typeid(*this).name()).c_str(),
                        name_.c_str());

    // An empty name stands for no state. Transfers are not saved: an object saved in the middle of
    // one is stored with the transfer's target as its current state.
    std::string currentName = currentState_ ? currentState_->getName() : std::string();
    arc % currentName;
    std::string previousName = previousState_ ? previousState_->getName() : std::string();
    arc % previousName;
    if (arc.isLoading())
    {
        currentState_ = nullptr;
        if (!currentName.empty())
        {
            currentState_ = findState(currentName);
            if (!currentState_)
            {
                ORB_CHECK(!states_.empty());
                if (!states_.empty())
                    currentState_ = states_.begin()->second.get();
                ORB_CHECK(currentState_);
                if (currentState_)
                    ORB_LOG_WARNING("current state '%s' not found! defaulting to '%s'", currentName.c_str(),
                                    currentState_->getName().c_str());
            }
        }
        previousState_ = nullptr;
        if (!previousName.empty())
        {
            previousState_ = findState(previousName);
            if (!previousState_)
                ORB_LOG_WARNING("previous state '%s' not found!", previousName.c_str());
        }
    }

    std::uint32_t stateCount = static_cast<std::uint32_t>(states_.size());
    arc % stateCount;
    if (arc.isSaving())
    {
        for (auto& [name, state] : states_)
        {
            std::string stateName = name;
            arc % stateName % *state;
        }
    }
    else
    {
        // Records are matched by name, so states may be added or removed between saving and
        // loading. An unknown one must still be skipped, or everything read after it would be out
        // of step.
        for (std::uint32_t i = 0; i < stateCount; ++i)
        {
            std::string stateName;
            arc % stateName;
            if (ExploreObjectState* state = findState(stateName))
                arc % *state;
            else
            {
                ORB_LOG_WARNING("could not load state '%s' - no such state found", stateName.c_str());
                arc.skip();
            }
        }
    }

    arc % stateEntered_;
    serializeMapContainer(arc, timers_);
    // CrcString has no empty form for serializeOptional to fill.
    bool cursorPresent = cursorOverride_.has_value();
    arc % cursorPresent;
    if (!cursorPresent)
        cursorOverride_.reset();
    else
    {
        // Loading needs an object to read into; the value given here is overwritten by the next
        // line.
        if (!cursorOverride_)
            cursorOverride_.emplace("");
        arc % *cursorOverride_;
    }
    serializeMapContainer(arc, variables_);
}
}
