/*
 * Runs the journal book as a state of the game's state machine, with three screens for the map,
 * the goals and the story. Each screen draws into its own render target, which an image widget in
 * the book's layout shows as a page, cropped to the part that was drawn. The constructor loads the
 * layout, then the screens, then looks up the widgets, and the later steps rely on the earlier
 * ones. Events change what the screens show and then refresh the widgets and the resource groups,
 * while the model keeps the chosen screen and the unread marks.
 */
#include "game/src/spec/journal/journal.h"

#include "game/src/fsm/fsm_journal_open_base.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/spec/game.h"
#include "game/src/spec/gamecore/location.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/modes/journal_mode.h"
#include "game/src/spec/journal/modes/journal_mode_goals.h"
#include "game/src/spec/journal/modes/journal_mode_map.h"
#include "game/src/spec/journal/modes/journal_mode_story.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/externals/rs/thread_groups_scope.h"
#include "engine/internals/sound/sound_man.h"

#include <boost/core/demangle.hpp>

#include <cstdint>
#include <optional>
#include <typeinfo>

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Journal> journalRegistration;

// The null default marks a notification that has no sound yet. The static_assert in the templated
// react() turns that into a compile error.
template <class Notification>
constexpr const char* journalSound = nullptr;
template <>
constexpr const char* journalSound<JournalEvents::Callbacks::TextButtonMouseEnter> =
    "sound/sfx/ui/sfx_journal_goal_hover";
template <>
constexpr const char* journalSound<JournalEvents::Callbacks::GoalClick> = "sound/sfx/ui/sfx_journal_goal_click";
template <>
constexpr const char* journalSound<JournalEvents::Callbacks::MapMarkerMouseEnter> =
    "sound/sfx/ui/sfx_journal_goal_hover";
template <>
constexpr const char* journalSound<JournalEvents::Callbacks::BookmarkMouseEnter> =
    "sound/sfx/ui/sfx_journal_note_hover";
template <>
constexpr const char* journalSound<JournalEvents::Callbacks::BookmarkMouseLeave> =
    "sound/sfx/ui/sfx_journal_note_release";
template <>
constexpr const char* journalSound<JournalEvents::Callbacks::BookmarkClick> = "sound/sfx/ui/sfx_journal_note_click";
template <>
constexpr const char* journalSound<JournalEvents::Callbacks::StoryPageTurn> = "sound/sfx/ui/sfx_journal_page_turn";

// One list of types gives both the reactions and the sounds to preload, so the two can't drift
// apart. A new notification needs a journalSound specialization and an entry in Sounds.
template <class... Notifications>
struct SoundNotifications
{
    static void addReactions(Fini::StateDesc& desc) { Fini::addReactions<Journal, Notifications...>(desc); }
    static constexpr std::array sounds{journalSound<Notifications>...};
};
using Sounds =
    SoundNotifications<JournalEvents::Callbacks::TextButtonMouseEnter, JournalEvents::Callbacks::GoalClick,
                       JournalEvents::Callbacks::MapMarkerMouseEnter, JournalEvents::Callbacks::BookmarkMouseEnter,
                       JournalEvents::Callbacks::BookmarkMouseLeave, JournalEvents::Callbacks::BookmarkClick,
                       JournalEvents::Callbacks::StoryPageTurn>;

// Has to be asked before a mode that came from outside is used as an array index: the page,
// bookmark and target arrays are indexed by these three values.
bool isMode(JournalModeType type)
{
    return type == JMT_Map || type == JMT_Goals || type == JMT_Story;
}

// The model stores the mode as a plain int. A value that is none of the three opens the map
// screen, and the model itself is left as it was.
JournalModeType modeFromModel(int mode)
{
    return isMode(JournalModeType(mode)) ? JournalModeType(mode) : JMT_Map;
}

void setOpacityFactor(Gui::GuiManager& gui, float opacity)
{
    gui.getScene().getWorld().setRenderableOpacityAdditionRecursive(opacity);
}

// Gives null both when the widget is missing and when it has another type. The message is a format
// string and must contain one %s for the id.
template <class T>
T* findTyped(Gui::GuiManager& gui, const char* id, const char* message)
{
    T* widget = dynamic_cast<T*>(gui.getRootWidget().findWidget(CrcString(id), false));
    if (!widget)
        ORB_LOG_ERROR(message, id);
    return widget;
}
}

// The first value of currentMode_ is read from the model through game_, so game_ has to be
// declared before it in the class: members are initialised in that order, not in the order written
// here.
Journal::Journal()
    : game_(&ancestor<Game>()), root_(&ancestor<Root>()),
      currentMode_(modeFromModel(getJournalModel().getCurrentMode()))
{
    std::unique_ptr<Gui::GuiManager> gui = loadLayoutAtOnce(layout, guiName);
    // The plain pointer is taken before ownership moves to addGuiManager(), which leaves gui
    // empty.
    guiBase_ = gui.get();
    addGuiManager(std::move(gui));
    guiBase_->update(0.0f);
    setOpacityFactor(*guiBase_, openingProgress_);

    // Like the book's own layout, the screens' layouts outlive the location
    // they are built in, whose groups go when it is left.
    loadAtOnce([this] {
        // The screens get a journal still under construction. The layout and the model can be
        // reached by now, but the page and bookmark pointers are filled only later, by
        // saveWidgetPointers().
        mapMode_ = std::make_unique<JournalModeMap>(*this);
        goalsMode_ = std::make_unique<JournalModeGoals>(*this);
        storyMode_ = std::make_unique<JournalModeStory>(*this);
        return true;
    });

    // refreshModeWidgets() reads the enabled flags and the saved widget pointers, so it has to
    // come after both of these calls.
    getMode(currentMode_)->setEnabled(true);
    saveWidgetPointers();
    refreshModeWidgets();
    loadSounds();

    // A journal tutorial pop-up was open when the game was saved: the book
    // opens itself and its tutorial takes over.
    if (getJournalModel().getTutorial().getActive())
    {
        // Posted in this order so that the pop-up is closed before the book is opened.
        postEvent(GameplayEvents::ForceCloseTutorial());
        postEvent(GameplayEvents::OpenJournal());
    }
    refreshResourceGroups(JournalResourceGroups::Current);
}

Journal::~Journal()
{
    // The screens go before the groups that hold their pictures, the render
    // targets before the base drops the layout.
    storyMode_.reset();
    goalsMode_.reset();
    mapMode_.reset();
}

void Journal::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Journal, FsmEvents::RenderToTexture, GameplayEvents::NotifyLocationChanged,
                       JournalEvents::SwitchMap, JournalEvents::SwitchMode, JournalEvents::SwitchStoryPage,
                       JournalEvents::Refresh>(desc);
    Sounds::addReactions(desc);
}

void Journal::loadSounds()
{
    // Without a sound manager there is nothing to preload, and sounds_ stays empty.
    if (!SoundMan::isInitialized())
        return;
    // The journal outlives the location it is built in, and its groups.
    const Rs::ThreadGroupsScope scope;
    SoundMan& sounds = *SoundMan::instance();
    // Loading is made synchronous for this loop only, and the earlier setting is put back
    // afterwards.
    const bool async = sounds.isAsyncLoading();
    sounds.setAsyncLoading(false);
    for (const char* sound : Sounds::sounds)
        sounds_.push_back(sounds.loadResource(sound));
    sounds.setAsyncLoading(async);
}

Gamecore::Journal& Journal::getJournalModel() const
{
    return getModeModel().getJournal();
}

// The cast is unchecked: this state may only run in a game whose model is a SpecModel.
Gamecore::SpecModel& Journal::getModeModel() const
{
    return static_cast<Gamecore::SpecModel&>(game_->getModel());
}

const JournalConfig& Journal::getModeJournalConfig() const
{
    return root_->getSpecConfig().journal_;
}

void Journal::processModeEvent(const Fini::Event& event)
{
    getFsm().processEvent(event);
}

// The journal keeps ownership. The result is null for a value outside the three modes, and for a
// screen the constructor has not built yet.
JournalMode* Journal::getMode(JournalModeType type) const
{
    switch (type)
    {
    case JMT_Map:
        return mapMode_.get();
    case JMT_Goals:
        return goalsMode_.get();
    case JMT_Story:
        return storyMode_.get();
    }
    ORB_NOENTRY();
    return nullptr;
}

// Looks up the next screen before changing anything, so an invalid type leaves the model, the
// flags and the widgets as they were. The widgets are refreshed last because they follow the
// enabled flags. Resource groups are not reloaded here.
void Journal::setCurrentMode(JournalModeType type)
{
    if (type == currentMode_)
        return;
    JournalMode* next = getMode(type);
    if (!next)
        return;
    getJournalModel().setCurrentMode(type);
    getMode(currentMode_)->setEnabled(false);
    currentMode_ = type;
    next->setEnabled(true);
    refreshModeWidgets();
}

// Brings the book back to a single enabled screen, whichever others were enabled besides the
// current one.
void Journal::enableCurrentModeOnly()
{
    for (JournalModeType type : modeOrder)
        getMode(type)->setEnabled(type == currentMode_);
    refreshModeWidgets();
}

// Null also when the layout has no such image, so callers have to check the result.
Gui::Image* Journal::getModeWidget(JournalModeType type) const
{
    if (!isMode(type))
    {
        ORB_NOENTRY();
        return nullptr;
    }
    return pageImages_[type];
}

Gui::Button* Journal::getModeButton(JournalModeType type) const
{
    if (!isMode(type))
    {
        ORB_NOENTRY();
        return nullptr;
    }
    return bookmarks_[type];
}

// The first request creates all three targets and puts each on its page, and the map's target
// stands for the whole set in the test. An invalid type gets the map's target, so a reference can
// always be returned.
Texture& Journal::getRenderTarget(JournalModeType type)
{
    if (!renderTargets_[JMT_Map].exists())
        for (JournalModeType mode : modeOrder)
        {
            renderTargets_[mode].get();
            showTargetOnPage(mode);
        }
    return renderTargets_[isMode(type) ? type : JMT_Map].get();
}

// Called when the targets are created and again when the widgets are looked up. It does nothing
// until both the page and its target exist, so either may come first.
void Journal::showTargetOnPage(JournalModeType type)
{
    Gui::Image* page = pageImages_[type];
    if (!page || !renderTargets_[type].exists())
        return;
    Texture& target = renderTargets_[type].get();
    // A page that already shows this target keeps its texture instance instead of getting a new
    // one.
    const TextureInst* shown = page->getCore().getTexture();
    if (!shown || &shown->getTextureResource() != &target)
        page->setTexture(target.createInst().get());
}

// Shrinks the page to the part of the target that was drawn, shifting the picture by the same
// amount so that nothing moves on screen. Works from the stored layout frame, not from the page's
// present place, so repeated crops don't add up.
void Journal::cropPage(JournalModeType type)
{
    Gui::Image* page = pageImages_[type];
    if (!page || !renderTargets_[type].exists())
        return;
    PageFrame& frame = pageFrames_[type];
    // A page with automatic width or height has no fixed frame to crop from and keeps its layout.
    if (!frame.sized)
        return;
    const std::optional<DrawSignature::Area>& drawn = getMode(type)->getDrawnArea();
    // The tiling offset counts target pixels as the page's units.
    const bool targetSized = page->getWidth() == frame.width && page->getHeight() == frame.height;
    // The whole frame is the fallback. It also undoes an earlier crop when cropping is switched
    // off, when nothing was drawn or when the target differs from the frame in size.
    DrawSignature::Area area{0, 0, std::uint32_t(frame.width), std::uint32_t(frame.height)};
    if (pagesCropped_ && targetSized && drawn && !drawn->isEmpty())
        area = *drawn;
    const int width = int(area.right - area.left);
    const int height = int(area.bottom - area.top);
    // Most frames draw nothing new into the target: the page stays as laid.
    if (frame.laid == area && page->getX() == frame.x + int(area.left) && page->getY() == frame.y + int(area.top) &&
        page->getWidthField() == width && page->getHeightField() == height)
        return;
    frame.laid = area;
    // Example: a frame at 100, 50 of 800 by 600 with the drawn area from 200, 100 to 500, 400
    // gives a page at 300, 150 of 300 by 300. The tiling offset of -200, -100 makes the page start
    // at target pixel 200, 100, which therefore stays where it was on screen.
    page->setPosition(frame.x + int(area.left), frame.y + int(area.top));
    page->setSize(width, height);
    page->setTiling(width != frame.width || height != frame.height);
    page->setTilingOffset(-int(area.left), -int(area.top));
    // The book is drawn next, before the layouts are updated again.
    page->update(0.0f, true);
}

// Lays all pages again at once, without waiting for the next render.
void Journal::setPagesCropped(bool cropped)
{
    pagesCropped_ = cropped;
    for (JournalModeType type : modeOrder)
        cropPage(type);
}

bool Journal::isMapModeAvailable() const
{
    const Gamecore::Journal& journal = getJournalModel();
    for (int id = 0; id < 4; ++id)
        if (journal.getMap(id).isEnabled())
            return true;
    return false;
}

// Takes a value from 0 for a closed book to 1 for an open one. It is only stored here and reaches
// the scene in afterUpdate().
void Journal::setOpeningProgress(float progress)
{
    ORB_CHECK((progress >= 0.0f) && (progress <= 1.0f));
    openingProgress_ = progress;
}

void Journal::beforeUpdate(float dt)
{
    // Goes by the enabled flags and not by currentMode_, so a second screen enabled beside the
    // current one is updated too.
    for (JournalModeType type : modeOrder)
        if (JournalMode* mode = getMode(type); mode->isEnabled())
            mode->update(dt);
}

void Journal::afterUpdate(float)
{
    applyOpeningProgress();
}

void Journal::applyOpeningProgress()
{
    setOpacityFactor(*guiBase_, openingProgress_);
}

// Picks the screen whose extra resources are worth loading. While the book is shown and another
// screen is enabled beside the current one, that other screen wins: with goals current and story
// also enabled, the result is story. Otherwise it is the current screen.
JournalMode& Journal::resourceTarget() const
{
    JournalMode* target = getMode(currentMode_);
    if (!shown_)
        return *target;
    for (JournalModeType type : modeOrder)
        if (JournalMode* mode = getMode(type); mode != target && mode->isEnabled())
            return *mode;
    return *target;
}

// Reloads the groups named in the mask and leaves the others alone. Each group is cleared first
// and then filled inside a scope that sends new resources to it. The combined group is rebuilt
// once, after all the parts have changed.
void Journal::refreshResourceGroups(unsigned mask)
{
    const JournalResourceGroups& groups = resourceGroups_;
    ORB_CHECK_AS(groups.all(), "resGroupAll_");
    JournalMode& target = resourceTarget();
    if (mask & JournalResourceGroups::Current)
    {
        groups.clear(JournalResourceGroups::Current);
        const Rs::ThreadGroupsScope scope(groups.loadingMask(JournalResourceGroups::Current));
        // The current resources of all three screens are loaded, not just those of the target,
        // even while the book is hidden.
        for (JournalModeType type : modeOrder)
            getMode(type)->loadCurrentResources();
    }
    if (mask & JournalResourceGroups::Neighbour)
    {
        groups.clear(JournalResourceGroups::Neighbour);
        // The clearing above happens in any case, so a refresh while the book is hidden empties
        // this group and loads nothing back.
        if (shown_)
        {
            const Rs::ThreadGroupsScope scope(groups.loadingMask(JournalResourceGroups::Neighbour));
            target.loadNeighbourResources();
        }
    }
    if (mask & JournalResourceGroups::MapHover)
    {
        groups.clear(JournalResourceGroups::MapHover);
        // Hover details belong to the map screen, so they are loaded only when it is the target.
        if (shown_ && &target == mapMode_.get())
        {
            const Rs::ThreadGroupsScope scope(groups.loadingMask(JournalResourceGroups::MapHover));
            mapMode_->loadHoveredMarkerDetails();
        }
    }
    groups.rebuildAll();
}

bool Journal::hasNews(JournalModeType type) const
{
    const Gamecore::Journal& journal = getJournalModel();
    switch (type)
    {
    case JMT_Map:
        return journal.hasUnreadMaps();
    case JMT_Goals:
        return journal.hasUnreadGoals();
    case JMT_Story:
        return journal.hasUnreadStory();
    }
    return false;
}

void Journal::refreshModeWidgets()
{
    // Indexed by mode value below, so the entries have to stand in the order map, goals, story.
    const bool enabled[3] = {mapMode_->isEnabled(), goalsMode_->isEnabled(), storyMode_->isEnabled()};
    for (JournalModeType type : modeOrder)
        if (Gui::Image* page = pageImages_[type])
        {
            page->setVisible(enabled[type]);
            page->setAlpha(1.0f);
        }
    // A bookmark shows when one of the other two screens is enabled, and the map's also needs at
    // least one enabled map. With only goals enabled and no map available, the result is false,
    // false, true: just the story bookmark.
    const bool shown[3] = {(enabled[JMT_Goals] || enabled[JMT_Story]) && isMapModeAvailable(),
                           enabled[JMT_Map] || enabled[JMT_Story], enabled[JMT_Map] || enabled[JMT_Goals]};
    for (JournalModeType type : modeOrder)
        if (Gui::Button* bookmark = bookmarks_[type])
        {
            bookmark->setVisible(shown[type]);
            bookmark->setAlpha(1.0f);
        }
    // Comes last because a glow depends on the visibility set above.
    refreshBookmarkGlows(nullptr);
}

// A bookmark glows only while it is visible and its screen has something unread. The excluded one
// stays dark even then, and null excludes none.
void Journal::refreshBookmarkGlows(const Gui::Button* excluded)
{
    for (JournalModeType type : modeOrder)
    {
        Gui::Button* bookmark = bookmarks_[type];
        if (!bookmark)
            continue;
        const bool glow = bookmark->isVisible() && bookmark != excluded && hasNews(type);
        SceneNode& node = bookmark->getSceneNode();
        ParticleMesh::setEmittingRecursive(node, glow);
        // Stopping the emitter leaves particles already in flight, so they are removed too.
        if (!glow)
            ParticleMesh::clearParticlesRecursive(node);
    }
}

// Finishes loading the textures of the resource groups before it returns. The groups have to be
// refreshed first, as the story page switch does, or the new page's textures are not in them.
void Journal::preloadTextures()
{
    TextureMan& textures = *TextureMan::instance();
    const bool async = textures.isAsyncLoading();
    textures.setAsyncLoading(false);
    const bool loaded = resourceGroups_.loadTexturesNow();
    // The time spent loading is no frame step.
    if (Timer* timer = Timer::frameTimer(); timer && loaded)
        timer->reset();
    textures.setAsyncLoading(async);
}

void Journal::refreshLocationMap()
{
    // Cleared first, so each early return below leaves no location shown instead of the previous
    // one.
    mapMode_->clearCurrentLocation();
    Gamecore::SpecModel& model = getModeModel();
    const std::string& name = model.getCurrentLocationName();
    if (name.empty())
        return;
    const auto* location = dynamic_cast<const Gamecore::Location*>(model.getLocation(name));
    if (!location)
        return;
    const std::optional<Gamecore::MapId> mapId = location->getMapId();
    const std::optional<std::string> mapLocation = location->getMapLocation();
    // A location needs both a map and a place on it to be shown. With only one of them the map
    // stays without a current location.
    if (mapId && mapLocation)
        mapMode_->showCurrentLocation(*mapLocation, *mapId);
}

// Runs at construction and after each layout reload, which may replace the widgets the old
// pointers refer to. A missing widget is logged and stored as null, and the other methods skip it.
void Journal::saveWidgetPointers()
{
    ORB_CHECK(guiBase_);
    if (!guiBase_)
        return;
    const std::string className = boost::core::demangle(typeid(*this).name());
    const LoggerPrefix prefix("%s::saveModeWidgets", className.c_str());
    for (JournalModeType type : modeOrder)
    {
        Gui::Image* page = findTyped<Gui::Image>(*guiBase_, pageImageIds[type], "image widget '%s' not found");
        // A page already cropped keeps the frame its layout gave it.
        if (page && page != pageImages_[type])
            pageFrames_[type] = {page->getX(),
                                 page->getY(),
                                 page->getWidthField(),
                                 page->getHeightField(),
                                 !page->isAutoWidth() && !page->isAutoHeight(),
                                 std::nullopt};
        // Stored after the comparison above, which needs the old pointer, and before
        // showTargetOnPage(), which reads the new one.
        pageImages_[type] = page;
        showTargetOnPage(type);
        bookmarks_[type] = findTyped<Gui::Button>(*guiBase_, bookmarkIds[type], "button '%s' not found");
    }
    closeButton_ = findTyped<Gui::Button>(*guiBase_, JournalOpenBase::closeButton, "button '%s' not found");
}

void Journal::onGuiReloaded(Gui::GuiManager&)
{
    // The pointers have to be renewed before visibility and glows are set through them.
    saveWidgetPointers();
    refreshModeWidgets();
}

// Draws the enabled screens when a render is due. The event is reported as unhandled either way,
// so the journal doesn't claim it for itself.
Fini::Result Journal::react(const FsmEvents::RenderToTexture&)
{
    if (!requestRender())
        return Fini::Result::unhandled();
    for (JournalModeType type : modeOrder)
        if (JournalMode* mode = getMode(type); mode->isEnabled())
        {
            // Rendering comes first: it creates the target if needed and determines the drawn area
            // that cropPage() reads.
            mode->render(getRenderTarget(type));
            cropPage(type);
        }
    return Fini::Result::unhandled();
}

// Expects the book to be fully closed. The active map is reset before the reload, so the resources
// are chosen for the state without one.
Fini::Result Journal::react(const GameplayEvents::NotifyLocationChanged&)
{
    ORB_CHECK(openingProgress_ == 0.0f);
    mapMode_->setActiveMap(std::nullopt);
    refreshResourceGroups(JournalResourceGroups::Current);
    return Fini::Result::unhandled();
}

Fini::Result Journal::react(const JournalEvents::SwitchMap& event)
{
    // An event without a map id leaves no map active.
    mapMode_->setActiveMap(event.mapId ? std::optional<int>(int(*event.mapId)) : std::nullopt);
    // The caption under the map follows the map now shown.
    refreshLocationMap();
    return Fini::Result::handled();
}

Fini::Result Journal::react(const JournalEvents::SwitchMode&)
{
    // Only while opening, closing, starting or switching: dropped.
    ORB_NOENTRY();
    return Fini::Result::handled();
}

Fini::Result Journal::react(const JournalEvents::SwitchStoryPage& event)
{
    // The marker has to change before the refresh, which loads the pictures of the page now chosen
    // and of its neighbours.
    storyMode_->setCurrentMarker(event.mapId, event.markerName);
    refreshResourceGroups(JournalResourceGroups::Current | JournalResourceGroups::Neighbour);
    // With the book open the page is seen at once, so its textures are loaded now and not in the
    // background.
    if (shown_)
        preloadTextures();
    return Fini::Result::handled();
}

Fini::Result Journal::react(const JournalEvents::Refresh&)
{
    // The screens take in the model's new state first. The widgets and resource groups are then
    // worked out from it.
    for (JournalModeType type : modeOrder)
        getMode(type)->refresh();
    refreshModeWidgets();
    refreshResourceGroups(JournalResourceGroups::Current | JournalResourceGroups::Neighbour);
    return Fini::Result::handled();
}

// Answers all the notifications listed in Sounds. The events with a react() of their own go there
// instead, since a plain overload is preferred to a template.
template <class Notification>
Fini::Result Journal::react(const Notification&)
{
    static_assert(journalSound<Notification> != nullptr, "a journal notification without a sound");
    root_->playSfx(journalSound<Notification>);
    return Fini::Result::handled();
}
}
