/*
 * Shows one map of the journal as a stack of layouts: a lasting base with the switch buttons, a
 * layer of location buttons, a layer of markers and an optional details page. setActiveMap chooses
 * the map and the place to mark, and only sets rebuild_ when either changed. The next updateImpl
 * then rebuilds the two layers through initGui, between two events that let the state machine let
 * go of the old widgets and take up the new ones. Pointer queries go the other way, from a picked
 * button's id back to the map's config entry.
 */
#include "game/src/spec/journal/modes/journal_mode_map.h"

#include "game/src/fsm/journal_events.h"
#include "game/src/spec/gamecore/location.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/journal/modes/journal_mode_host.h"
#include "game/src/spec/spec_config_records.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector3.h"

#include <cstring>
#include <stdexcept>

namespace FsmStates
{
namespace
{
constexpr float locationDepth = 0.0f;
// In front of the location buttons.
constexpr float markerDepth = -0.1f;

boost::intrusive_ptr<TextureInst> textureInst(const std::string& name)
{
    return TextureMan::instance()->loadResource(name)->createInst();
}

void setMaskTexture(Gui::RenderableWidget& widget, const std::string& name, int x, int y)
{
    widget.getMask().setTexture(textureInst(name).get());
    widget.getMask().setPosition(Vector3(float(x), float(y), 0.0f));
}

// The entry a button's id names after its prefix; none for any other widget.
template <class Entry, class Find>
const Entry* entryOfButton(const Gui::Widget* widget, const char* prefix, Find find)
{
    // Hidden and disabled buttons count as no entry, so a place the player does not know yet
    // cannot be found by pointing at it. The cast also turns a null widget into null.
    const auto* button = dynamic_cast<const Gui::Button*>(widget);
    if (!button || !button->isVisible() || !button->isEnabled() || !button->getId())
        return nullptr;
    const std::string& id = button->getId()->text;
    const std::size_t length = std::strlen(prefix);
    // An id shorter than the prefix fails this comparison too, so substr below never starts past
    // the end.
    if (id.compare(0, length, prefix) != 0)
        return nullptr;
    return find(id.substr(length));
}
}

// Map files are read once per game, so no resource notifier is asked to
// tell of their changes.
JournalModeMap::JournalModeMap(JournalModeHost& host)
    : JournalMode(JMT_Map, host), guiBase_(Gui::GuiManager::loadLayout("journal_map_common", baseLayout))
{
    for (int id = 0; id < Gamecore::mapCount; ++id)
        getJournal().getMap(id).addCallback(*this);
    // With no map asked for, this picks the map of the player's location. It has to run before
    // initGui, which builds its buttons from activeMap_ and currentMapLocation_.
    setActiveMap(std::nullopt);
    initGui();
    // Built as it stands: the first update has nothing to rebuild.
    rebuild_ = false;
    updateGui(guiLocations_.get(), 0.0f);
    updateGui(guiMarkers_.get(), 0.0f);
}

JournalModeMap::~JournalModeMap() = default;

Gamecore::Map* JournalModeMap::getActiveMapChecked() const
{
    ORB_CHECK(activeMap_);
    return activeMap_;
}

// Takes the wanted map if it exists and is enabled; otherwise falls back to the player's map, then
// to MID_PresentDays, then to none. Nothing is built here: a change only sets rebuild_, so the
// widgets stay valid until the next update.
void JournalModeMap::setActiveMap(std::optional<int> mapId)
{
    Gamecore::Journal& journal = getJournal();
    Gamecore::Map* const previous = activeMap_;
    const std::optional<std::string> previousPlace = currentMapLocation_;
    if (mapId)
    {
        // The number is checked before it is used as an index. A bad one is logged and then
        // treated like a disabled map, through the fallback below.
        if (*mapId < 0 || *mapId >= Gamecore::mapCount)
        {
            ORB_LOG_ERROR("%s::setActiveMap(): no map %d", className().c_str(), *mapId);
            activeMap_ = nullptr;
        }
        else
        {
            Gamecore::Map& map = journal.getMap(*mapId);
            activeMap_ = map.isEnabled() ? &map : nullptr;
        }
    }

    Gamecore::Map* locationMap = nullptr;
    Gamecore::SpecModel& model = getModel();
    const auto* location = dynamic_cast<const Gamecore::Location*>(model.findLocation(model.getCurrentLocationName()));
    if (location)
    {
        // A location without a map of its own counts as lying on MID_PresentDays. In that case
        // currentMapLocation_ is not overwritten, so the last place with a map stays marked.
        locationMap = &journal.getMap(location->getMapId().value_or(Gamecore::MID_PresentDays));
        if (location->getMapId())
            currentMapLocation_ = location->getMapLocation();
    }

    // If map 2 is asked for but disabled while the player is on enabled map 1, map 1 is shown. If
    // that one is disabled too, or the location is not found, MID_PresentDays is tried, and when
    // it is also disabled there is no active map.
    if (!mapId || !activeMap_)
    {
        Gamecore::Map& first = journal.getMap(Gamecore::MID_PresentDays);
        if (locationMap && locationMap->isEnabled())
            activeMap_ = locationMap;
        else
            activeMap_ = first.isEnabled() ? &first : nullptr;
    }
    // The player's place is marked only on the map it belongs to; on another map a location of the
    // same name would get the mark by mistake.
    if (activeMap_ != locationMap)
        currentMapLocation_.reset();
    // The player's place has its own look, also when the map stays.
    if (activeMap_ != previous || currentMapLocation_ != previousPlace)
        rebuild_ = true;
}

// Rebuilds the location and marker layers from the active map. The base layout and the details
// page are not replaced. With no active map both layers are still created, but stay empty.
void JournalModeMap::initGui()
{
    const LoggerPrefix prefix("%s::initGui()", className().c_str());
    // Both lists hold plain pointers to buttons of the layers replaced below, so they are emptied
    // before those layers go.
    locations_.clear();
    markers_.clear();
    buildAtOnce([this] {
        guiLocations_ = std::make_unique<Gui::GuiManager>("map_gui_locations");
        for (int id = 0; id < Gamecore::mapCount; ++id)
        {
            const std::string name = std::string("switch_to_") + Gamecore::getMapNameById(Gamecore::MapId(id));
            // A reference into the array, so a button that is not found leaves null there, which
            // getSwitchButton passes on to its callers.
            Gui::Button*& button = switchButtons_[id];
            button = dynamic_cast<Gui::Button*>(guiBase_->getRootWidget().findWidget(CrcString(name), false));
            if (!button)
            {
                ORB_LOG_ERROR("could not find button \"%s\"", name.c_str());
                continue;
            }
            Gamecore::Map& map = getJournal().getMap(id);
            // No button leads to a disabled map or to the one already shown.
            button->setVisible(map.isEnabled() && &map != activeMap_);
        }
        // A map whose file failed to read has no picture to show.
        if (activeMap_ && !activeMap_->getConfig().getBackground().empty())
        {
            const Gamecore::MapConfig& config = activeMap_->getConfig();
            auto* picture = new Gui::Image(*guiLocations_, std::nullopt);
            // The picture is added before the location buttons, so it is the first child of the
            // layer they share.
            guiLocations_->getRootWidget().addChild(picture);
            picture->setTexture(textureInst(config.getBackground()).get());
            picture->setPosition(config.getBackgroundX(), config.getBackgroundY(), locationDepth);
            setMaskTexture(*picture, config.getMask(), config.getMaskOffsetX(), config.getMaskOffsetY());
        }
        if (activeMap_)
            activeMap_->getConfig().forEachLocation(
                [this](const Gamecore::MapLocationConfig& location) { createLocationButton(location); });
        guiMarkers_ = std::make_unique<Gui::GuiManager>("map_gui_markers");
        if (activeMap_)
            activeMap_->getConfig().forEachMarker(
                [this](const Gamecore::MapMarkerConfig& marker) { createMarkerButton(marker); });
    });
}

// The list keeps the address of the given entry, so it must outlive the list: pass the config's
// own entry, not a temporary.
void JournalModeMap::createLocationButton(const Gamecore::MapLocationConfig& location)
{
    ORB_CHECK(guiLocations_);
    auto* button = new Gui::Button(*guiLocations_, CrcString(locationButtonPrefix + location.name_));
    guiLocations_->getRootWidget().addChild(button);
    // The player's place uses currentImage_ for the normal, hover and clicked states alike, so it
    // does not change under the pointer. An empty currentMapLocation_ equals no name, and then no
    // button gets this look.
    const bool current = currentMapLocation_ == location.name_;
    button->setStateView(Gui::RenderableResource::create(current ? location.currentImage_ : location.normalImage_),
                         Gui::Button::BS_Normal);
    button->setStateView(Gui::RenderableResource::create(location.disabledImage_), Gui::Button::BS_Disabled);
    button->setStateView(Gui::RenderableResource::create(current ? location.currentImage_ : location.hoverImage_),
                         Gui::Button::BS_Hover);
    button->setStateView(Gui::RenderableResource::create(current ? location.currentImage_ : location.clickedImage_),
                         Gui::Button::BS_Clicked);
    setMaskTexture(*button, location.maskImage_, 0, 0);
    button->setPosition(location.x_, location.y_, locationDepth);
    // Unknown places are shown with their disabled image instead of being hidden; markers, by
    // contrast, are hidden.
    if (activeMap_->isLocationKnown(location.name_))
        button->enable();
    else
        button->disable();
    locations_.push_back({&location, button});
}

void JournalModeMap::createMarkerButton(const Gamecore::MapMarkerConfig& marker)
{
    ORB_CHECK(guiMarkers_);
    auto* button = new Gui::Button(*guiMarkers_, CrcString(markerButtonPrefix + marker.name_));
    guiMarkers_->getRootWidget().addChild(button);
    const std::vector<MapMarkerSubtypeConfig>& looks = getJournalConfig().markerSubtypes[marker.type_];
    unsigned subtype = marker.subtype_;
    // With 3 looks for a type, subtypes 0 to 2 are valid; 3 is logged and drawn as 0.
    if (subtype >= looks.size())
    {
        ORB_LOG_ERROR("map marker \"%s\": undefined subtype %d for type %d! using subtype 0", marker.name_.c_str(),
                      int(marker.subtype_), int(marker.type_));
        subtype = 0;
    }
    // Still needed after the fallback: a type with no looks at all has no entry 0 either. Its
    // button is then created without images, mask or pivot, but is placed and listed like the
    // others.
    if (subtype < looks.size())
    {
        const MapMarkerSubtypeConfig& look = looks[subtype];
        button->setStateView(Gui::RenderableResource::create(look.normal), Gui::Button::BS_Normal);
        button->setStateView(Gui::RenderableResource::create(look.hover), Gui::Button::BS_Hover);
        button->setStateView(Gui::RenderableResource::create(look.clicked), Gui::Button::BS_Clicked);
        setMaskTexture(*button, look.mask, 0, 0);
        button->setPivot(look.pivotX, look.pivotY);
    }
    button->setPosition(marker.x_, marker.y_, markerDepth);
    // A marker needs both: its location known to the player and the marker itself active.
    button->setVisible(activeMap_->isLocationKnown(marker.location_) && activeMap_->isMarkerActive(marker.name_));
    markers_.push_back({&marker, button});
}

// The picked widget may also be the map picture or nothing at all; both give null. The name is
// looked up in the active map's config, the same one the buttons were built from.
const Gamecore::MapLocationConfig* JournalModeMap::findLocationButtonAt(int x, int y) const
{
    if (!activeMap_ || !guiLocations_)
        return nullptr;
    const Gamecore::MapConfig& config = activeMap_->getConfig();
    return entryOfButton<Gamecore::MapLocationConfig>(
        guiLocations_->getRootWidget().pickWidget(x, y, false), locationButtonPrefix,
        [&](const std::string& name) { return config.findLocation(name); });
}

const Gamecore::MapMarkerConfig* JournalModeMap::findMarkerButtonAt(int x, int y) const
{
    if (!activeMap_ || !guiMarkers_)
        return nullptr;
    const Gamecore::MapConfig& config = activeMap_->getConfig();
    return entryOfButton<Gamecore::MapMarkerConfig>(guiMarkers_->getRootWidget().pickWidget(x, y, false),
                                                    markerButtonPrefix,
                                                    [&](const std::string& name) { return config.findMarker(name); });
}

void JournalModeMap::showLocationDetails(const std::string& locationName)
{
    if (activeMap_)
        showCurrentLocation(locationName, activeMap_->getId());
    else
        clearCurrentLocation();
}

// Replaces whatever details were shown by the page of a location. The old page and the hovered
// marker are dropped first, so a place on another map or an unknown name leaves no details at all.
void JournalModeMap::showCurrentLocation(const std::string& locationName, int mapId)
{
    hoveredMarker_.reset();
    details_.reset();
    // A place of another map would be named under the wrong picture.
    if (!activeMap_ || activeMap_->getId() != mapId)
        return;
    const Gamecore::MapLocationConfig* location = nullptr;
    // A name missing from the map's file is logged and skipped, in the same way findListedMarker
    // treats markers.
    try
    {
        location = &getJournal().getMap(mapId).getConfig().getLocationChecked(locationName);
    }
    catch (const std::runtime_error&)
    {
        ORB_LOG_ERROR("%s: location '%s' of map %d is left out", className().c_str(), locationName.c_str(), mapId);
        return;
    }
    details_ = createPage("map_location_details", location->detailsLayout_);
    // The stamp belongs to finished goals, and a location page is not one.
    hideCompleted(*details_);
}

// Returns whether a page was built for the marker. The marker is remembered as hovered even when
// the answer is false, and in that case the details shown before stay; clearCurrentLocation
// removes both.
bool JournalModeMap::showMarkerDetails(const std::string& markerName)
{
    hoveredMarker_ = markerName;
    const Gamecore::MapMarkerConfig* marker = activeMap_ ? findListedMarker(activeMap_->getId(), markerName) : nullptr;
    if (!marker || !marker->details_)
        return false;
    details_ = createPage("map_marker_details", *marker->details_);
    // Other marker types never get the stamp, even when inactive, because only a goal can be
    // completed.
    showCompleted(*details_, marker->type_ == Gamecore::MMT_Goal && !activeMap_->isMarkerActive(markerName));
    return true;
}

// Loads the marker's zoom_ layout, not the details_ layout that showMarkerDetails builds. Does
// nothing without a hovered marker, an active map or a zoom layout.
void JournalModeMap::loadHoveredMarkerDetails()
{
    if (!hoveredMarker_ || !activeMap_)
        return;
    if (const Gamecore::MapMarkerConfig* marker = findListedMarker(activeMap_->getId(), *hoveredMarker_);
        marker && marker->zoom_)
        loadLayoutResources(*marker->zoom_);
}

void JournalModeMap::clearCurrentLocation()
{
    hoveredMarker_.reset();
    details_.reset();
}

Gui::Button* JournalModeMap::getSwitchButton(int mapId) const
{
    // The range is checked here, so any number may be passed; null also stands for a button the
    // base layout lacks.
    return mapId >= 0 && mapId < Gamecore::mapCount ? switchButtons_[mapId] : nullptr;
}

void JournalModeMap::forEachGui(const GuiVisitor& visitor)
{
    visitor(*guiBase_);
    // The order is the drawing order: markers over locations, details over both. The details page
    // is the one that is usually absent.
    for (Gui::GuiManager* gui : {guiLocations_.get(), guiMarkers_.get(), details_.get()})
        if (gui)
            visitor(*gui);
}

void JournalModeMap::refresh()
{
    // Only marks the layers as outdated; however many requests arrive between two updates, they
    // cost one rebuild.
    rebuild_ = true;
}

void JournalModeMap::loadCurrentResources() {}

// Loads what pointing at the map can bring up: the pages of known locations and the details of
// active markers. Names the config lacks are passed over without a log entry.
void JournalModeMap::loadNeighbourResources()
{
    if (!activeMap_)
        return;
    const Gamecore::MapConfig& config = activeMap_->getConfig();
    for (const std::string& name : activeMap_->getKnownLocations())
        if (const Gamecore::MapLocationConfig* location = config.findLocation(name))
            loadLayoutResources(location->detailsLayout_);
    for (const std::string& name : activeMap_->getActiveMarkers())
        if (const Gamecore::MapMarkerConfig* marker = config.findMarker(name); marker && marker->details_)
            loadLayoutResources(*marker->details_);
}

void JournalModeMap::resourceChanged(const std::string&)
{
    initGui();
}

void JournalModeMap::onMapChanged(Gamecore::Map&)
{
    // Map changes can enable or disable maps, so the choice is made afresh and falls to the
    // player's map, even if another one was open. The flag is then set regardless, since known
    // places or active markers may have changed on the same map.
    setActiveMap(std::nullopt);
    rebuild_ = true;
}

void JournalModeMap::updateImpl(float seconds)
{
    if (rebuild_)
    {
        // Cleared before the events and the build, so that a request made by a handler in the
        // meantime is kept for the next update instead of being lost.
        rebuild_ = false;
        // The event is handled before this call returns, while the old buttons still exist; after
        // initGui, pointers to them are no longer valid. The second event is sent once the new
        // buttons can be looked up.
        getHost().processModeEvent(JournalEvents::BeforeRefreshMapGui());
        initGui();
        getHost().processModeEvent(JournalEvents::AfterRefreshMapGui());
    }
    updateGui(guiBase_.get(), seconds);
    updateGui(guiLocations_.get(), seconds);
    updateGui(guiMarkers_.get(), seconds);
    updateGui(details_.get(), seconds);
}
}
