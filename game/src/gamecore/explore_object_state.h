#pragma once

#include "engine/internals/math/aabb.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/serialize/serializable.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;
class SceneNode;

namespace Gamecore::Sections
{
class ExploreObject;
class ExploreObjectStateIniter;

// One state of an explore object: its view (a small tree of scene nodes),
// the mask it is hit through, the locator effects aim at, the settings of
// the section file and the Lua state its event handlers live in.
class ExploreObjectState : public Serializable, private boost::noncopyable
{
public:
    enum IntersectMode : std::uint32_t
    {
        IM_Texture = 0,
        IM_Geometry = 1,
    };

    ExploreObjectState(std::string name, ExploreObject& object, std::unique_ptr<ExploreObjectStateIniter> initer,
                       bool interactive, IntersectMode intersectMode);
    virtual ~ExploreObjectState();

    void initView(SceneNode& parent);
    void deinitView();
    bool hasView() const { return root_ != nullptr; }
    // Check "root_".
    SceneNode* getRoot() const;
    // The mask's root when there is one, else the view's root.
    SceneNode* getMaskRoot() const;
    // Creates the locator when the view's textures have loaded; none (after
    // the failed check "locator_") while they load.
    SceneNode* getLocator();
    std::optional<Aabb> computeAabb() const;
    void updateLocator();

    // Runs the global function eventName of the state's Lua state with the
    // parameters as Lua strings. True when the handler exists, also when it
    // failed (logged with object, state and Lua's message).
    bool executeEvent(const char* eventName, std::initializer_list<std::string_view> parameters);
    bool callStateEnter(const std::string& fromState);
    bool callTimer(const std::string& timerName);
    bool hasLMouseUpHandler() const;

    // The compiled Lua state; the object compiles and closes it.
    lua_State* getLuaState() const { return luaState_; }
    void setLuaState(lua_State* luaState);
    void closeLuaState();

    bool referencesSection(const std::string& name) const;
    bool referencesLocation(const std::string& path) const;
    const std::vector<std::string>& getSections() const { return sections_; }
    const std::vector<std::string>& getLocations() const { return locations_; }
    void setSections(std::vector<std::string> sections) { sections_ = std::move(sections); }
    void setLocations(std::vector<std::string> locations) { locations_ = std::move(locations); }

    // The tooltip.
    void serialize(SerializeArchive& arc) override;

    const std::string& getName() const { return name_; }
    ExploreObject& getObject() const { return object_; }
    bool isInteractive() const { return interactive_; }
    IntersectMode getIntersectMode() const { return intersectMode_; }

    const std::optional<std::string>& getHint() const { return hint_; }
    void setHint(std::optional<std::string> hint) { hint_ = std::move(hint); }
    const std::optional<CrcString>& getCursor() const { return cursor_; }
    void setCursor(std::optional<CrcString> cursor) { cursor_ = std::move(cursor); }
    const std::optional<Vector2>& getLocatorPosition() const { return locatorPosition_; }
    void setLocatorPosition(std::optional<Vector2> position) { locatorPosition_ = position; }
    const std::optional<std::string>& getTooltip() const { return tooltip_; }
    void setTooltip(std::optional<std::string> tooltip) { tooltip_ = std::move(tooltip); }
    const std::optional<std::int32_t>& getHintBottlePriority() const { return hintBottlePriority_; }
    void setHintBottlePriority(std::optional<std::int32_t> priority) { hintBottlePriority_ = priority; }
    const std::optional<std::string>& getHintScript() const { return hintScript_; }
    void setHintScript(std::optional<std::string> script) { hintScript_ = std::move(script); }
    bool isNoWorldAutoHint() const { return noWorldAutoHint_; }
    void setNoWorldAutoHint(bool value) { noWorldAutoHint_ = value; }

private:
    ExploreObject& object_;
    std::string name_;
    SceneNode* root_ = nullptr;
    SceneNode* mask_ = nullptr;
    std::unique_ptr<ExploreObjectStateIniter> initer_;
    lua_State* luaState_ = nullptr;
    bool interactive_;
    std::optional<std::string> hint_;
    IntersectMode intersectMode_;
    std::optional<CrcString> cursor_;
    SceneNode* locator_ = nullptr;
    std::optional<Vector2> locatorPosition_;
    std::optional<std::string> tooltip_;
    std::optional<std::int32_t> hintBottlePriority_;
    std::optional<std::string> hintScript_;
    bool noWorldAutoHint_ = false;
    std::vector<std::string> sections_;
    std::vector<std::string> locations_;
};
}
