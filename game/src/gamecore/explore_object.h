#pragma once

#include "game/src/helpers/resource_pack.h"
#include "engine/externals/rs/resource_update_callback.h"
#include "engine/internals/serialize/serializable.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/noncopyable.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SceneNode;

namespace Gamecore::Sections
{
class Explore;
class ExploreObjectState;

namespace ExploreObjectStateTransfers
{
class Transfer;
}

// One interactive thing of an explore section: its named states, the state
// it is in, the transfers that animate a change, its script (one Lua state
// per state, compiled from the script's header and that state's part),
// timers, variables and groups. Built on the thread that loads its location;
// views, Lua states, events and transfers run on the main thread.
class ExploreObject : public ResourceUpdateCallback, public Serializable, private boost::noncopyable
{
public:
    using TransferPtr = boost::intrusive_ptr<ExploreObjectStateTransfers::Transfer>;

    ExploreObject(Explore& section, std::string name);
    ~ExploreObject() override;

    void resourceChanged(const std::string& /*path*/) override {}

    // A second state of the same name is logged and destroyed; returns the
    // stored state or none.
    ExploreObjectState* addState(std::unique_ptr<ExploreObjectState> state);
    ExploreObjectState* findState(const std::string& name) const;
    void forEachState(const std::function<void(ExploreObjectState&)>& function) const;
    void addTransfer(const std::string& from, const std::string& to, TransferPtr transfer);
    // Registered transfer of the pair, or none.
    ExploreObjectStateTransfers::Transfer* findTransfer(const std::string& from, const std::string& to) const;

    // False (logged) for an unknown state and, without force, while a
    // transfer runs.
    bool gotoState(const std::string& name, bool force = false);
    ExploreObjectState* getCurrentState() const { return currentState_; }
    ExploreObjectState* getCurrentStateIfStable() const;
    ExploreObjectState* getPreviousState() const { return previousState_; }
    bool isChangingState() const { return currentTransfer_ != nullptr; }
    bool isStateEntered() const { return stateEntered_; }
    void setStateEntered(bool entered) { stateEntered_ = entered; }

    // Sets the script, empties the pack and scans the script for what it
    // names (loadScript in dependency mode).
    void setScript(const std::string& absolutePath);
    // Dependency mode scans; otherwise compiles one Lua state per state.
    void loadScript(bool dependencyMode);

    void initView(SceneNode& parent);
    void deinitView();
    bool hasView() const { return hasView_; }
    // Shows the current state's view alone; the section calls it once its
    // view is built, as gotoState leaves views alone while it is built.
    void syncStateViews();

    void update(float dt);

    // False (logged) when a timer of that name runs.
    bool startTimer(const std::string& name, float seconds);
    void discardTimer(const std::string& name);
    bool hasTimer(const std::string& name) const;
    void discardAllTimers() { timers_.clear(); }

    const std::string* findVariable(const std::string& name) const;
    void setVariable(const std::string& name, const std::string& value) { variables_[name] = value; }
    void setCursorOverride(std::optional<CrcString> cursor) { cursorOverride_ = std::move(cursor); }
    const std::optional<CrcString>& getCursorOverride() const { return cursorOverride_; }

    void serialize(SerializeArchive& arc) override;

    Explore& getSection() const { return section_; }
    const std::string& getName() const { return name_; }
    // "section.object": the first argument of every Lua event.
    const std::string& getSectionPath() const { return sectionPath_; }
    // "location.section.object", the location without its extension.
    const std::string& getFullPath() const { return fullPath_; }
    const std::vector<std::string>& getGroups() const { return groups_; }
    void addGroup(const std::string& group) { groups_.push_back(group); }
    const std::optional<std::string>& getScriptPath() const { return scriptPath_; }
    const Helpers::ResourcePack& getResourcePack() const { return resourcePack_; }

private:
    // Steps of gotoState done under the view lock; false while a transfer runs without force.
    bool enterState(ExploreObjectState& next, bool force);
    // Calls the function with each described state and its chunk (the
    // script's header and the state's part), until it returns false.
    using StateChunkFunction = std::function<bool(ExploreObjectState& state, const std::string& chunk)>;
    void forEachStateChunk(const std::string& source, const StateChunkFunction& function);
    void compileStates(const std::string& source);
    void scanStateDependencies(const std::string& source);

    Explore& section_;
    std::string name_;
    std::string sectionPath_;
    std::string fullPath_;
    std::map<std::string, std::unique_ptr<ExploreObjectState>> states_;
    ExploreObjectState* currentState_ = nullptr;
    bool stateEntered_ = false;
    ExploreObjectState* previousState_ = nullptr;
    std::map<std::pair<std::string, std::string>, TransferPtr> transfers_;
    TransferPtr currentTransfer_;
    std::vector<std::string> groups_;
    std::optional<std::string> scriptPath_;
    std::map<std::string, float> timers_;
    std::optional<CrcString> cursorOverride_;
    std::map<std::string, std::string> variables_;
    bool hasView_ = false;
    Helpers::ResourcePack resourcePack_;
};
}
