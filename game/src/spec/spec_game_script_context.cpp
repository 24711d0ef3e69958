/*
 * Publishes the product's script functions to Lua and gives them their way to the running game.
 * One table of names and member functions serves all contexts; registering it binds the names to
 * the context at hand, after the base class has added its own. The finders start from the active
 * Location state or from the model and answer with null or an empty optional when a link is
 * absent, so callers have to test the result before using it.
 */
#include "game/src/spec/spec_game_script_context.h"

#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/script_binding/typed_functions.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/location/location.h"

#include "fini/fsm.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates
{
namespace
{
using TypedFunctions = ScriptBinding::TypedFunctions<SpecGameScriptContext>;

// In the order scripts have always seen them; a repeated name is an overload.
TypedFunctions buildTypedFunctions()
{
    using C = SpecGameScriptContext;
    using String = const std::string&;
    TypedFunctions functions;
    // The casts pick one overload where the bare member name would be ambiguous, and must match
    // its signature exactly: the three-argument showVeltoMessage takes its last string by value,
    // so String would not compile there.
    functions.def<&C::enableHudSides>("enableHudSides")
        .def<&C::disableHudSides>("disableHudSides")
        .def<&C::enableMap>("enableMap")
        .def<&C::disableMap>("disableMap")
        .def<&C::isMapEnabled>("isMapEnabled")
        .def<&C::addKnownMapLocation>("addKnownMapLocation")
        .def<&C::isMapLocationKnown>("isMapLocationKnown")
        .def<static_cast<void (C::*)(String, String)>(&C::addMapMarker)>("addMapMarker")
        .def<static_cast<void (C::*)(String, String, bool)>(&C::addMapMarker)>("addMapMarker")
        .def<static_cast<void (C::*)(String, String)>(&C::removeMapMarker)>("removeMapMarker")
        .def<static_cast<void (C::*)(String, String, bool)>(&C::removeMapMarker)>("removeMapMarker")
        .def<&C::isMapMarkerActive>("isMapMarkerActive")
        .def<&C::removeAllMapGoalMarkers>("removeAllMapGoalMarkers")
        .def<static_cast<void (C::*)()>(&C::playJournalUpdateVfx)>("playJournalUpdateVfx")
        .def<static_cast<void (C::*)(float, float)>(&C::playJournalUpdateVfx)>("playJournalUpdateVfx")
        .def<&C::debug_clearAllMapMarkers>("debug_clearAllMapMarkers")
        .def<&C::debug_addMapMarkers>("debug_addMapMarkers")
        .def<&C::debug_enableAllMapLocations>("debug_enableAllMapLocations")
        .def<&C::hideCurrentNewGoalNotification>("hideCurrentNewGoalNotification")
        .def<static_cast<void (C::*)(String, String)>(&C::showVeltoMessage)>("showVeltoMessage")
        .def<static_cast<void (C::*)(String, String, std::string)>(&C::showVeltoMessage)>("showVeltoMessage")
        .def<&C::enableHintBottleInterference>("enableHintBottleInterference")
        .def<&C::disableHintBottleInterference>("disableHintBottleInterference")
        .def<&C::startNewChapter>("startNewChapter")
        .def<static_cast<void (C::*)()>(&C::playGrayscaleSplashFx)>("playGrayscaleSplashFx")
        .def<static_cast<void (C::*)(float)>(&C::playGrayscaleSplashFx)>("playGrayscaleSplashFx")
        .def<&C::enableGrayVisualEffect>("enableGrayVisualEffect")
        .def<&C::onEtherSymbolClick>("onEtherSymbolClick")
        .def<&C::resetEther>("resetEther")
        .def<&C::skipEther>("skipEther")
        .def<&C::pz26_isPipeSolved>("pz26_isPipeSolved");
    return functions;
}
}

SpecGameScriptContext::SpecGameScriptContext(GameBase& game) : GameScriptContext(game) {}

void SpecGameScriptContext::registerScriptInterface(lua_State* luaState)
{
    // Built once, on whichever thread first compiles a script.
    static const TypedFunctions typedFunctions = buildTypedFunctions();
    GameScriptContext::registerScriptInterface(luaState);
    typedFunctions.registerInto(luaState, *this);
}

void SpecGameScriptContext::registerDependentFunctions()
{
    GameScriptContext::registerDependentFunctions();
    // Tied to the function by name alone, so it has to match the name in buildTypedFunctions; both
    // overloads go by it.
    dependentFuncs_.push_back(
        {"showVeltoMessage", {{0, DT_AnimationSet, std::string("/hud/common/anims/veltophone/emotions/")}}});
}

// Empty while no Location is active. Otherwise the picked items belong to the Gameplay state above
// it, so a Location has to run beneath one.
std::optional<std::string> SpecGameScriptContext::findItemAtCursor() const
{
    const Fini::StateBase* location = getGame().getFsm().findActiveState(&Location::getStateDescriptor());
    if (!location)
        return std::nullopt;
    return location->ancestor<Gameplay>().getPickedItems().getActiveItemName();
}

// An empty optional means no location was found. The pointer inside a filled one is passed on
// unchecked.
std::optional<Gamecore::Section*> SpecGameScriptContext::findLocationSection() const
{
    const Fini::StateBase* location = getGame().getFsm().findActiveState(&Location::getStateDescriptor());
    if (!location)
        return std::nullopt;
    const auto* locationBase = dynamic_cast<const LocationBase*>(location);
    if (!locationBase)
        return std::nullopt;
    return locationBase->getCurrentSection();
}

// A null from findLoggedModel stays null through the cast.
Gamecore::SpecModel* SpecGameScriptContext::findSpecModel() const
{
    // The product's game makes only product models.
    return static_cast<Gamecore::SpecModel*>(findLoggedModel());
}

Gamecore::Journal* SpecGameScriptContext::findJournal() const
{
    Gamecore::SpecModel* model = findSpecModel();
    return model ? &static_cast<Gamecore::Journal&>(model->getJournal()) : nullptr;
}

// Null stands for an unknown name as well as for a missing model; the name is checked first.
Gamecore::Map* SpecGameScriptContext::findMap(const std::string& mapName) const
{
    const std::optional<Gamecore::MapId> id = Gamecore::getMapIdByName(mapName);
    if (!id)
        return nullptr;
    Gamecore::Journal* journal = findJournal();
    return journal ? &journal->getMap(*id) : nullptr;
}

// Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. The limits are doubles because a float cannot
// hold -2147483649; -2147483648 still passes, while 2147483648 is refused and logged under the
// name in what.
std::optional<int> SpecGameScriptContext::truncatedNumber(float number, const char* what)
{
    // Beyond these the conversion is undefined; a NaN fails both tests.
    if (!(number > -2147483649.0 && number < 2147483648.0))
    {
        ORB_LOG_ERROR("%s is no number within range: %g", what, static_cast<double>(number));
        return std::nullopt;
    }
    return static_cast<int>(number);
}
}
