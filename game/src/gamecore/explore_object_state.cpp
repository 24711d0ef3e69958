/*
 * Holds one state's scene nodes and its Lua state. The initer is kept after initView, so a view
 * can be built again once deinitView has dropped the old one. The locator comes later than the
 * view, on the first request after the textures have loaded, and is placed from the bounds of the
 * mask or, without one, the view. Script events go through executeEvent, which wraps the call in
 * an execution record of the model's script context.
 */
#include "game/src/gamecore/explore_object_state.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state_initer.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/script_context.h"
#include "game/src/helpers/scene_helpers.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/scene_utils.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <lua.hpp>

#include <algorithm>

namespace Gamecore::Sections
{
ExploreObjectState::ExploreObjectState(std::string name, ExploreObject& object,
                                       std::unique_ptr<ExploreObjectStateIniter> initer, bool interactive,
                                       IntersectMode intersectMode)
    : object_(object), name_(std::move(name)), initer_(std::move(initer)), interactive_(interactive),
      intersectMode_(intersectMode)
{
}

ExploreObjectState::~ExploreObjectState()
{
    closeLuaState();
}

void ExploreObjectState::initView(SceneNode& parent)
{
    ORB_CHECK(!root_);
    ORB_CHECK(!mask_);
    // A second call keeps the existing view; building again would overwrite root_ and leave the
    // first tree attached to the parent.
    if (root_)
        return;
    Scene& scene = parent.getScene();
    root_ = initer_->initState(scene);
    parent.attachChild(*root_);
    mask_ = initer_->initMask(scene);
    if (mask_)
    {
        // The mask hangs under the root, so deinitView marks just the root and only forgets mask_.
        root_->attachChild(*mask_);
        // The mask only serves hit testing.
        SceneUtils::setVisibleRecursive(*mask_, false);
    }
    scene.forceRefresh(root_);
    // The object shows its current state's view once all of them exist.
    root_->setEnabled(false);
}

void ExploreObjectState::deinitView()
{
    ORB_CHECK(root_ != nullptr);
    if (root_)
        root_->markForDestruction();
    root_ = nullptr;
    mask_ = nullptr;
    // The locator is a child of the scene's world node, not of root_, so it needs its own mark.
    if (locator_)
    {
        locator_->markForDestruction();
        locator_ = nullptr;
    }
}

SceneNode* ExploreObjectState::getRoot() const
{
    ORB_CHECK(root_);
    return root_;
}

SceneNode* ExploreObjectState::getMaskRoot() const
{
    ORB_CHECK(root_);
    return mask_ ? mask_ : root_;
}

SceneNode* ExploreObjectState::getLocator()
{
    updateLocator();
    ORB_CHECK(locator_);
    return locator_;
}

std::optional<Aabb> ExploreObjectState::computeAabb() const
{
    ORB_CHECK(root_);
    if (!root_)
        return std::nullopt;
    SceneNode& view = mask_ ? *mask_ : *root_;
    // While textures load there is no box; updateLocator then leaves locator_ null and the next
    // call tries again.
    if (Helpers::hasUnloadedTextures(view))
        return std::nullopt;
    view.getScene().forceRefresh(&view);
    return SceneUtils::computeWorldAabb(view);
}

void ExploreObjectState::updateLocator()
{
    // An existing locator is not moved again: a locator position set later has no effect until
    // deinitView drops the node.
    if (locator_ || !root_)
        return;
    const std::optional<Aabb> box = computeAabb();
    if (!box)
        return;
    Scene& scene = root_->getScene();
    locator_ = scene.createNode(CrcString(name_ + "-locator"));
    scene.getWorld().attachChild(*locator_);
    if (box->isValid())
    {
        const Vector3 centre = box->getCenter();
        // A box from (100, 200, -50) to (300, 260, -50) puts the locator at (200, 230, -51), one
        // unit below the box's lowest z.
        locator_->setPosition(Vector3(centre.x, centre.y, box->min_.z - 1.0f));
        locator_->setDirty();
    }
    if (locatorPosition_)
    {
        // A configured position replaces x and y only; the z derived from the box stays.
        const Vector3& position = locator_->getPosition();
        locator_->setPosition(Vector3(locatorPosition_->x, locatorPosition_->y, position.z));
        locator_->setDirty();
    }
}

bool ExploreObjectState::executeEvent(const char* eventName, std::initializer_list<std::string_view> parameters)
{
    ORB_CHECK(eventName);
    if (!eventName || !luaState_)
        return false;
    lua_getglobal(luaState_, eventName);
    if (!lua_isfunction(luaState_, -1))
    {
        // lua_getglobal pushes a value even for an unknown name, so it is popped to keep the stack
        // level.
        lua_pop(luaState_, 1);
        return false;
    }
    // Values go in as Lua strings, never through Lua source, so quotes and
    // brackets in them arrive as they are.
    for (std::string_view parameter : parameters)
        lua_pushlstring(luaState_, parameter.data(), parameter.size());

    ScriptContext& context = object_.getSection().getLocation().getModel().getScriptContext();
    static const std::string noScript;
    const std::optional<std::string>& scriptPath = object_.getScriptPath();
    context.pushExecutionRecord(scriptPath ? *scriptPath : noScript, &object_);
    // lua_pcall returns script errors instead of jumping out, so the record pushed above is popped
    // on both paths.
    if (lua_pcall(luaState_, static_cast<int>(parameters.size()), 0, 0) != 0)
    {
        // The text belongs to the Lua stack, so it is logged before the pop.
        const char* message = lua_tostring(luaState_, -1);
        ORB_LOG_ERROR("Lua '%s' [%s]: %s", object_.getName().c_str(), name_.c_str(), message ? message : "?");
        lua_pop(luaState_, 1);
    }
    context.popExecutionRecord();
    return true;
}

bool ExploreObjectState::callStateEnter(const std::string& fromState)
{
    return executeEvent("onStateEnter", {object_.getSectionPath(), fromState});
}

bool ExploreObjectState::callTimer(const std::string& timerName)
{
    return executeEvent("onTimer", {object_.getSectionPath(), timerName});
}

bool ExploreObjectState::hasLMouseUpHandler() const
{
    if (!luaState_)
        return false;
    lua_getglobal(luaState_, "onLMouseUp");
    const bool found = lua_isfunction(luaState_, -1);
    lua_pop(luaState_, 1);
    return found;
}

void ExploreObjectState::setLuaState(lua_State* luaState)
{
    // The state held so far is closed first, so luaState must not be that same one.
    closeLuaState();
    luaState_ = luaState;
}

void ExploreObjectState::closeLuaState()
{
    if (luaState_)
        lua_close(luaState_);
    // Cleared so that a later close, such as the destructor's, does nothing.
    luaState_ = nullptr;
}

bool ExploreObjectState::referencesSection(const std::string& name) const
{
    return std::find(sections_.begin(), sections_.end(), name) != sections_.end();
}

bool ExploreObjectState::referencesLocation(const std::string& path) const
{
    return std::find(locations_.begin(), locations_.end(), path) != locations_.end();
}

void ExploreObjectState::serialize(SerializeArchive& arc)
{
    // Saving and loading share this call, so another field added here changes the layout of the
    // saved data.
    serializeOptional(arc, tooltip_);
}
}
