/*
 * Runs the services and the frame of the game from the root of a state machine. It brings up
 * strings, renderer, managers and scenes in a fixed order, notes how far it got, and uses that
 * note to take them down. A frame goes from processFrame through an Update event to the renderer,
 * whose stages send Render back into the machine. Window callbacks become input events, and the
 * routes decide which region is asked first. Settings and profiles share one serializer, and a
 * failed write is noticed on a later update.
 */
#include "game/src/fsm/root_base.h"

#include "game/src/fsm/cursor_file.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/menu_events.h"
#include "game/src/fsm/player_messages.h"
#include "game/src/fsm/player_settings.h"
#include "game/src/fsm/profile_store.h"
#include "game/src/engine_ext/lightning_widget.h"
#include "game/src/helpers/resource_pack.h"
#include "game/src/helpers/user_data_folder.h"
#include "game/src/localization/localizer_string_base.h"
#include "game/src/localization/string_base.h"
#include "game/src/snd/music_player_stack.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/callback/timer_boost.h"
#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/final_render_object2d.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/platform_specific.h"
#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_man.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "fini/fsm.h"
#include "fini/state_desc.h"
#include "fini/rule_functor.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"
#include "platform/system/memory_status.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/sound_al/sound_system_al.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <typeinfo>

namespace FsmStates
{
namespace
{
namespace Key
{
// Windows virtual-key codes, the numbering in which onKey gets its keys.
constexpr uint32_t shift = 16;
constexpr uint32_t control = 17;
constexpr uint32_t alt = 18;
constexpr uint32_t numpadMultiply = 106;
constexpr uint32_t f1 = 112;
constexpr uint32_t f4 = 115;
}

// Sends the render event when the window draws its stages.
class FsmRenderStage : public RenderStage
{
public:
    explicit FsmRenderStage(Fini::Fsm& fsm) : fsm_(fsm) {}
    void execute() override { fsm_.processEvent(FsmEvents::Render()); }

private:
    // Held by reference, so the machine must outlive the stage.
    Fini::Fsm& fsm_;
};

// Sends the render-to-texture event before any window draws.
class FsmRenderToTextureStage : public FrameRenderStage
{
public:
    explicit FsmRenderToTextureStage(Fini::Fsm& fsm) : fsm_(fsm) {}
    void execute() override { fsm_.processEvent(FsmEvents::RenderToTexture()); }

private:
    Fini::Fsm& fsm_;
};

bool rendererIsFullScreen()
{
    // Asks the renderer for its actual state, not for the mode last requested; saveSettings stores
    // this answer.
    return RenderSystem::instance()->getFullscreenWindow() != nullptr;
}

constexpr const char* invalidConfigPrompt =
    "You have an invalid config.xml\n\nDo not play the game until this problem is solved!";
constexpr const char* defaultFont = "/engine/fonts/system";
constexpr const char* overlayLayout = "/overlay.gui";
// Step by which clearCursorParticles runs the cursor scene ahead, in the same unit as a frame's
// dt.
constexpr float cursorParticlesClearStep = 0.5f;

// The system's words for the failure, as they read after a colon.
std::string reasonInWords(const std::error_code& error)
{
    std::string reason = error.message();
    // Only a capital followed by something other than a capital is lowered: "Access is denied."
    // becomes "access is denied.", while a text starting with an abbreviation such as "IO error"
    // stays as it is.
    if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && !(reason[1] >= 'A' && reason[1] <= 'Z'))
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return reason;
}

SystemRequirements::Figures machineFigures()
{
    SystemRequirements::Figures figures;
    // When the query fails, the two RAM figures stay as Figures constructs them; the texture
    // memory below needs a running render system in any case.
    if (const std::optional<Platform::MemoryStatus> memory = Platform::queryMemoryStatus())
    {
        figures.totalRam = SystemRequirements::toMegabytes(memory->totalPhysical);
        figures.freeRam = SystemRequirements::toMegabytes(memory->availablePhysical);
    }
    figures.textureMemory = static_cast<int>(RenderSystem::instance()->getTextureMemoryMB());
    return figures;
}
}

// How far startServices has got. The values must stay in starting order, because stopServices
// compares with >=: at Managers it shuts down the fonts and animations, the renderer and the
// strings, but leaves SceneMan alone.
enum class RootBase::Started : int
{
    Nothing,
    Strings,
    RenderSystem,
    Managers,
    SceneManager,
};

// Toggled with the numpad multiply key in developer mode; while it is set, the Render reaction
// sleeps half a second.
bool RootBase::slowRender_ = false;
RootBase::FiguresSource RootBase::figuresSource_;

RootBase::RootBase(const wchar_t* windowTitle, std::unique_ptr<FsmConfig> config)
    : started_(Started::Nothing), config_(std::move(config)), musicThread_(std::make_unique<SoundThread>()),
      musicStack_(std::make_unique<MusicPlayerStack>())
{
    // Posted ahead of the events startServices posts. Its reaction may measure texture memory, so
    // the renderer has to be up by the time it is delivered.
    postEvent(EventInit());
    try
    {
        startServices(windowTitle);
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so whatever did start is taken down
        // here before the failure goes on to the caller.
        stopServices();
        throw;
    }
}

RootBase::~RootBase()
{
    stopServices();
}

void RootBase::setFiguresSource(FiguresSource source)
{
    // The source is asked when EventInit is handled, so it has to be set before that to have an
    // effect; an empty one means the real machine is measured.
    figuresSource_ = std::move(source);
}

void RootBase::startServices(const wchar_t* windowTitle)
{
    StringBase::initialize();
    // Each mark is set after the step it stands for, so that an exception in between never makes
    // stopServices shut down a stage that was not reached.
    started_ = Started::Strings;

    FinalRenderObject2d::install();
    RenderSystemDX::initialize(windowTitle);
    started_ = Started::RenderSystem;
    renderWnd_ = RenderSystem::instance()->getWindow(0);
    // Developer mode allows a window even where it does not fit the work area. Otherwise
    // setWindowedMode turns such a request into full screen.
    windowedModeAllowed_ = GlobalConfig::instance().devMode_ || renderWnd_->fitsWorkArea();
    previousLocalizer_ = Gui::GuiManager::getDefaultLocalizer();
    Gui::GuiManager::setDefaultLocalizer(new LocalizerStringBase());
    registerLightningWidget();

    // A config that fails to load does not end the start: it goes on with the values config_
    // holds, and the player is told in a dialog.
    if (!config_->initialize())
        postEvent(FsmEvents::ShowSystemDialog("message", invalidConfigPrompt));
    // Comes after the config, whose edition and backup count it uses, and before loadSettings,
    // which reads from the serializer opened here.
    openProfileStore();
    initInput();
    Random15::seed(static_cast<std::uint32_t>(std::time(nullptr)));
    Timer::setFrameTimer(std::make_unique<TimerBoost>());

    AnimationMan::initialize();
    AnimationSetMan::initialize();
    FontMan::initialize();
    started_ = Started::Managers;
    FontMan::instance()->setDefaultFont(FontMan::instance()->getFont(defaultFont));
    SceneMan::initialize();
    started_ = Started::SceneManager;

    initRenderStages();
    renderWnd_->add(*this);
    initCursor();
    applyDefaultVolumes();
    loadSettings();
    postEvent(MenuStates::Events::OpenMain(false));
    if (GlobalConfig::instance().devMode_)
        overlayGui_ = Gui::GuiManager::loadLayout("", overlayLayout);
}

// Runs from the destructor and after a failed start, so each step must bear that its service never
// came up. A repeated call finds started_ at Nothing and the pointers empty.
void RootBase::stopServices()
{
    // The overlay's scene holds fonts and textures: it goes before their managers.
    overlayGui_.reset();
    // The cursor object and the particle nodes in cursors_ were made by this scene, so the
    // pointers to them are dropped right after it. Clearing cursors_ also lets go of its textures
    // and animation sets ahead of the shutdowns below.
    sceneCursor_.reset();
    cursorObj_ = nullptr;
    currentCursor_.reset();
    cursors_.clear();
    if (started_ >= Started::SceneManager)
        SceneMan::shutdown();
    if (started_ >= Started::Managers)
    {
        FontMan::shutdown();
        AnimationSetMan::shutdown();
        AnimationMan::shutdown();
    }
    if (started_ >= Started::RenderSystem)
        Gui::GuiManager::setDefaultLocalizer(std::move(previousLocalizer_)); // it reads the table going now
    if (started_ >= Started::Strings)
        StringBase::shutdown();
    if (started_ >= Started::RenderSystem)
    {
        RenderSystem::instance()->closeAllWindows();
        RenderSystemDX::shutdown();
    }
    // The window went with the render system; from here on getRenderWnd fails its check.
    renderWnd_ = nullptr;
    started_ = Started::Nothing;
    musicStack_.reset();
    musicThread_.reset();
    serializer_.reset();
}

void RootBase::openProfileStore()
{
    // Throws when there is no folder to keep profiles in: a game that cannot save must not start.
    const std::filesystem::path folder = Helpers::getUserDataFolder(config_->edition_);
    // The leading :: names the free function; without it the lookup would stop at this method,
    // which hides it.
    serializer_ = ::openProfileStore(folder, static_cast<std::int32_t>(config_->autoBackupsQuantity_));
    // A store read from its backup is told at once. One that starts afresh
    // keeps its flag: the next create-profile screen tells the player.
    if (!serializer_->isCorrupted() || !serializer_->isRestoredFromBackup())
        return;
    // Cleared because this message already tells the player; a flag left standing would make the
    // next create-profile screen tell it again.
    serializer_->clearCorrupted();
    postEvent(PlayerMessages::messageDialog(PlayerMessages::profilesRestored));
}

void RootBase::tellFailedSave()
{
    // Looked at on every update, so saveFailureTold_ keeps one lasting failure to one dialog.
    // Three failed writes in a row are told once; when the error is gone the flag drops, and the
    // next failure is told again.
    const std::error_code& error = serializer_->getFlushError();
    if (!error)
        saveFailureTold_ = false;
    if (!error || saveFailureTold_)
        return;
    saveFailureTold_ = true;
    postEvent(PlayerMessages::messageDialog(PlayerMessages::saveFailed, reasonInWords(error)));
}

std::optional<std::string> RootBase::saveAtClosing()
{
    // The order of the tests matters: flush is tried only when a store is open and holds unwritten
    // changes. Nothing is answered unless that write fails, and then the text comes from the
    // string table, so this has to run before stopServices.
    if (!serializer_ || !serializer_->hasUnflushedChanges() || serializer_->flush())
        return std::nullopt;
    return PlayerMessages::textWithValue(PlayerMessages::saveFailed, reasonInWords(serializer_->getFlushError()));
}

void RootBase::initInput()
{
    // An empty list is allowed: the GUI keeps the layout it has, and
    // switchToNextTextInputKeyboardLayout does nothing.
    if (config_->keyboardLayouts_.empty())
        ORB_LOG_WARNING("no input keyboard layouts specified in config!");
    else
        Gui::GuiManager::setDefaultKeyboardLayout(config_->keyboardLayouts_.front());
    Gui::GuiManager::setDefaultAlphabet(
        Gui::GuiManager::makeAlphabet(config_->alphabetUsesDefault_, config_->alphabetExtraCharacters_));
}

void RootBase::initRenderStages()
{
    RenderSystem* renderSystem = RenderSystem::instance();
    renderSystem->addFrameRenderStage(std::make_shared<FsmRenderToTextureStage>(getFsm()));
    renderWnd_->clearRenderStages();
    // Stages run in the order they are added: the target is set, then cleared, and only then does
    // the machine draw. A clear added after the drawing would wipe the picture.
    renderWnd_->addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    renderWnd_->addRenderStage(std::make_shared<RenderStageClear>(3, 0, 1.0f));
    renderWnd_->addRenderStage(std::make_shared<FsmRenderStage>(getFsm()));
}

RenderWnd& RootBase::getRenderWnd() const
{
    // Holds between startServices and stopServices only.
    ORB_CHECK(renderWnd_);
    return *renderWnd_;
}

void RootBase::initCursor()
{
    ORB_CHECK(!sceneCursor_ && !cursorObj_ && cursors_.empty());
    sceneCursor_ = std::make_unique<Scene2d>("scene_cursor", 1024, 768);
    // The screensaver gets the scene but no cursor object. That is why setCursor and the Update
    // reaction test cursorObj_ for null, while sceneCursor_ is used untested by Update and Render
    // and must exist in both cases.
    if (isScreensaver())
        return;
    cursorObj_ = sceneCursor_->createObject2d(CrcString("cursor"));
    sceneCursor_->getWorld().attachChild(*cursorObj_);
    // Stays hidden until setCursor is given an id that has a description.
    cursorObj_->setVisible(false);
    for (const CursorDesc& desc : CursorFile::read(className()))
        addCursor(desc);
}

void RootBase::addCursor(const CursorDesc& desc)
{
    // The first description of an id wins; a duplicate is dropped here, before a node or an
    // animation set is made for it.
    if (cursors_.contains(desc.id))
        return;
    Cursor cursor;
    cursor.src = desc.src;
    cursor.srcPressed = desc.srcPressed;
    cursor.hotspot = desc.hotspot;
    cursor.hotspotPressed = desc.hotspotPressed;
    if (desc.pickedItemEffect)
        cursor.pickedItemEffect = AnimationSetMan::instance()->loadAnimationSet(*desc.pickedItemEffect);
    if (!desc.particles.empty())
    {
        // One node gathers all particle layouts of a cursor, so that setCursor can switch them on
        // and off together.
        cursor.particles = sceneCursor_->createNode(CrcString(""));
        cursorObj_->attachChild(*cursor.particles);
        // A layout that yields no component is left out and the cursor keeps the others; release()
        // gives up the loaded one to the node.
        for (const std::string& layout : desc.particles)
            if (std::unique_ptr<ParticleMesh::Component> particles =
                    SceneUtils::loadParticlesComponent(layout.c_str(), 0.0f))
                cursor.particles->attachComponent(particles.release());
        cursor.particles->setEnabled(false);
    }
    cursors_.emplace(desc.id, std::move(cursor));
}

bool RootBase::isIdleCursor(const CrcString& cursor) const
{
    // For this id setCursor lets the system arrow stand in when the player chose the system
    // cursor; the other cursors keep their own pictures.
    return cursor == CrcString("idle");
}

boost::intrusive_ptr<AnimationSet<SceneNode>> RootBase::getPickedItemEffect() const
{
    if (!currentCursor_)
        return nullptr;
    // setCursor stores the id before looking it up, so the current one may have no description;
    // that gives null, just as no cursor does.
    const auto found = cursors_.find(*currentCursor_);
    return found != cursors_.end() ? found->second.pickedItemEffect : nullptr;
}

void RootBase::applyDefaultVolumes()
{
    const bool silent = isScreensaver();
    getSoundFxThread().setVolume(silent ? 0.0f : config_->sfxDefaultVolume_);
    getSoundEnvThread().setVolume(silent ? 0.0f : config_->environmentDefaultVolume_);
    musicThread_->setVolume(silent ? 0.0f : config_->musicDefaultVolume_);
}

// Gathers and repairs the settings first and applies them to the sound threads and the window only
// afterwards, so a record that breaks off halfway leaves nothing half applied. Without a record in
// the current profile the configured defaults are applied the same way.
void RootBase::loadSettings()
{
    PlayerSettings settings = PlayerSettings::defaults(*config_);
    textAutoAdvance_ = true;
    if (const SerializeArchivePtr arc =
            serializer_->getLoadArchive(PlayerSettings::archiveName, PlayerSettings::archiveVersion))
    {
        try
        {
            settings.serialize(*arc);
        }
        catch (const TiXmlExt::Exception& error)
        {
            ORB_LOG_ERROR("%s::loadSettings(): damaged settings (%s caught), the defaults apply", className().c_str(),
                          boost::core::demangle(typeid(error).name()).c_str());
            // serialize may have filled some of the fields before it threw, so the whole record
            // goes back to the defaults instead of mixing both.
            settings = PlayerSettings::defaults(*config_);
        }
        // The options screen's sliders take a volume as given.
        if (const std::string clamped = settings.clampVolumes(*config_); !clamped.empty())
            ORB_LOG_WARNING("%s::loadSettings(): the record \"%s\" of profile \"%s\" in \"%s\" holds volumes out of "
                            "0 to 1 (%s), clamped",
                            className().c_str(), PlayerSettings::archiveName,
                            serializer_->getProfileName(*serializer_->getCurrentProfileIndex()).c_str(),
                            serializer_->getFilePath().c_str(), clamped.c_str());
    }
    // Auto-advance needs a working sound system, whatever the record says;
    // setTextAutoAdvanceEnabled checks the same rule.
    if (!SoundSystem::instance().isAvailable())
        settings.textAutoAdvance = false;
    if (isScreensaver())
        settings.windowed = true;
    textAutoAdvance_ = settings.textAutoAdvance;

    for (auto [thread, volume] : {std::pair{&getSoundFxThread(), settings.sfxVolume},
                                  std::pair{&getSoundEnvThread(), settings.environmentVolume},
                                  std::pair{musicThread_.get(), settings.musicVolume}})
    {
        thread->setVolume(volume);
        thread->wake();
    }
    setWindowedMode(settings.windowed);
    // Compared first, so that the render objects are resized only when the option really changes.
    if (renderWnd_->isKeepAspectRatio() != settings.keepAspectRatio)
    {
        renderWnd_->setKeepAspectRatio(settings.keepAspectRatio);
        renderWnd_->adjustRenderObjectSize();
    }
    const bool systemCursor = !settings.customCursor;
    if (renderWnd_->isSystemCursor() != systemCursor)
        renderWnd_->showSystemCursor(systemCursor);
}

void RootBase::saveSettings()
{
    // The record belongs to a profile; until one is chosen there is nowhere to write it.
    if (!serializer_->getCurrentProfileIndex())
        return;
    const SerializeArchivePtr arc =
        serializer_->getSaveArchive(PlayerSettings::archiveName, PlayerSettings::archiveVersion);
    ORB_CHECK(arc);
    if (!arc)
        return;
    // The sound threads and the window hold the live values, so the record is filled by asking
    // them; only auto-advance is kept in a field of the root.
    PlayerSettings settings;
    settings.sfxVolume = getSoundFxThread().getVolume();
    settings.environmentVolume = getSoundEnvThread().getVolume();
    settings.musicVolume = musicThread_->getVolume();
    settings.windowed = !rendererIsFullScreen();
    settings.keepAspectRatio = renderWnd_->isKeepAspectRatio();
    settings.customCursor = !renderWnd_->isSystemCursor();
    settings.textAutoAdvance = textAutoAdvance_;
    settings.serialize(*arc);
    // The result is not looked at here: tellFailedSave finds the error on the next update and
    // tells the player.
    serializer_->flush();
}

void RootBase::setWindowedMode(bool windowed)
{
    // The request is turned into full screen, not dropped, so the caller still ends up in a
    // defined mode.
    if (windowed && !windowedModeAllowed_)
    {
        ORB_LOG_WARNING("%s::setWindowedMode(true): windowed mode is not allowed!", className().c_str());
        windowed = false;
    }
    RenderSystem* renderSystem = RenderSystem::instance();
    if (windowed)
        renderSystem->requestWindowedMode();
    else
    {
        // Full screen takes the desktop's own width and height, not a size from the settings.
        const DisplayMode desktop = renderSystem->getDesktopDisplayMode();
        renderSystem->requestFullscreenMode(renderWnd_, desktop.width, desktop.height);
    }
    // Posted after each call, even when the mode stays the same or windowed mode was refused, so a
    // listener should ask for the mode and not assume it toggled.
    postEvent(FsmEvents::WindowedModeChanged());
}

void RootBase::setTextAutoAdvanceEnabled(bool enabled)
{
    textAutoAdvance_ = enabled;
    ORB_CHECK(!textAutoAdvance_ || SoundSystem::instance().isAvailable());
}

void RootBase::pushMusicPlaylist(const boost::intrusive_ptr<MusicPlayer>& player)
{
    musicStack_->push(player);
}

void RootBase::popMusicPlaylist(const boost::intrusive_ptr<MusicPlayer>& player)
{
    musicStack_->remove(player);
}

void RootBase::onShowSystemRequirementsWarning()
{
    // May be called only while the flag raised by checkSystemRequirements is up; lowering it keeps
    // the warning from being shown a second time.
    ORB_CHECK(needShowSystemRequirementsWarning_);
    needShowSystemRequirementsWarning_ = false;
}

void RootBase::checkSystemRequirements()
{
    const SystemRequirements required = getSystemRequirements();
    // A source given to setFiguresSource replaces the measurement entirely; the two are not mixed.
    const SystemRequirements::Figures figures = figuresSource_ ? figuresSource_() : machineFigures();
    const SystemRequirements::Outcome outcome =
        required.evaluate(figures, config_->locations_.neighboursToLoad, neighbourLoadingDepth_);
    // The check takes in the current depth and gives back the one to use, so running it again
    // starts from the earlier outcome.
    neighbourLoadingDepth_ = outcome.neighbourLoadingDepth;
    // Only raised here, never lowered: a later check that passes does not take back a warning
    // still waiting to be shown.
    if (!outcome.met)
        needShowSystemRequirementsWarning_ = true;
}

void RootBase::preloadCommonResources()
{
    for (const FsmConfigValues::ResourceDir& dir : config_->commonResources_)
        Helpers::ResourcePack::loadDirectory(dir.path, dir.recursive);
}

std::string RootBase::className() const
{
    // The machine's descriptor knows the product's class while the root is still being built.
    const Fini::StateDesc* desc = getDescriptor();
    // While this constructor runs, typeid(*this) names RootBase and not the derived class, and
    // initCursor already needs the right name to read the cursor file.
    return boost::core::demangle(desc ? desc->getTypeName() : typeid(*this).name());
}

void RootBase::declare(Fini::StateDesc& desc)
{
    // The three regions exist before, or without, their states: the rules route to each.
    desc.region(regionCount - 1);
    Fini::addReactions<RootBase, EventInit, FsmEvents::Update, FsmEvents::Render, FsmEvents::Quit,
                       FsmEvents::ForceClearCursorParticles>(desc);
    Fini::addRoute<FsmEvents::Update, &RootBase::routeUpdate>(desc);
    Fini::addRoute<FsmEvents::Render, &RootBase::routeRender>(desc);
    Fini::addRoute<FsmEvents::KeyboardEvent, &RootBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::MouseEvent, &RootBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::UpdateCursor, &RootBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::UpdateCursorTooltip, &RootBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::DragAndDrop, &RootBase::routeInput>(desc);
}

// In the routes i counts the attempts for one event; the answer is the region to try next, and
// nullopt ends the round, which also happens once a region has handled the event.
std::optional<unsigned> RootBase::routeUpdate(unsigned i, const Fini::Event& event)
{
    if (event.isHandled())
        return std::nullopt;
    // With a system dialog up there is a single attempt, and it goes to the dialog's region; time
    // stands still for the others.
    if (systemDialogActive_)
        return i == 0 ? std::optional<unsigned>(systemDialogRegion) : std::nullopt;
    return i < regionCount ? std::optional<unsigned>(i) : std::nullopt;
}

std::optional<unsigned> RootBase::routeRender(unsigned i, const Fini::Event& event)
{
    if (event.isHandled())
        return std::nullopt;
    // Regions draw from 0 upward, so a higher one paints over a lower one. A system dialog changes
    // nothing here: the regions that get no update are still drawn.
    return i < regionCount ? std::optional<unsigned>(i) : std::nullopt;
}

std::optional<unsigned> RootBase::routeInput(unsigned i, const Fini::Event& event)
{
    if (inputSuspended_ || event.isHandled())
        return std::nullopt;
    // The reverse of the drawing order: with three regions the attempts 0, 1, 2 ask regions 2, 1,
    // 0. What is drawn on top hears the input first and can keep it from those below by handling
    // it.
    return i < regionCount ? std::optional<unsigned>(regionCount - 1 - i) : std::nullopt;
}

void RootBase::processFrame(float dt)
{
    // With auto-pause on, an inactive window gets frames of zero length: events and drawing go on,
    // but nothing advances in time.
    if (!active_ && autoPause())
        dt = 0.0f;
    if (TextureMan* textures = TextureMan::instance())
        textures->updateInstances(dt);
    Fini::Fsm& fsm = getFsm();

    ORB_CHECK(!processingUpdate_);
    // Lowered by this class's own Update reaction, so the check after processEvent proves that the
    // event got through to the root.
    processingUpdate_ = true;
    fsm.processEvent(FsmEvents::Update(dt));
    ORB_CHECK(!processingUpdate_);
    fsm.processEvent(EventDummy());

    ORB_CHECK(!processingRender_);
    processingRender_ = true;
    // The drawing happens inside this call: the stages set up in initRenderStages send the render
    // events, and the Render reaction lowers processingRender_ before the check below.
    RenderSystem::instance()->update(dt);
    ORB_CHECK(!processingRender_);
    fsm.processEvent(EventDummy());

    // Window messages come last in the frame, so input that arrives here shows its effect in the
    // next frame's update and picture. With no window left there is nothing to ask.
    if (RenderSystem::instance()->getWindowCount() > 0)
        RenderSystem::instance()->getWindow(0)->processMessages();
    fsm.processEvent(EventDummy());
}

void RootBase::requestQuit()
{
    // Processed at once, while Quit is only posted, so listeners have prepared for the exit before
    // the main loop is told to end.
    getFsm().processEvent(GameEvents::PrepareForExit());
    postEvent(FsmEvents::Quit());
}

void RootBase::switchToNextTextInputKeyboardLayout()
{
    const std::vector<std::string>& layouts = config_->keyboardLayouts_;
    if (layouts.empty())
        return;
    // Each layout is tried at most once, beginning behind the current one and ending with it. With
    // three layouts and index 2 the order is 0, 1, 2; when none can be set, the index is back
    // where it started.
    for (std::size_t tries = 0; tries < layouts.size(); ++tries)
    {
        keyboardLayoutIndex_ = (keyboardLayoutIndex_ + 1) % layouts.size();
        const std::string& layout = layouts[keyboardLayoutIndex_];
        if (Gui::PlatformSpecific::canSetKeyboardLayout(layout))
        {
            ORB_LOG_INFO("Keyboard layout switched to %s", layout.c_str());
            Gui::GuiManager::setDefaultKeyboardLayout(layout);
            return;
        }
        ORB_LOG_ERROR("Can't switch keyboard layout to %s!", layout.c_str());
    }
}

Fini::Result RootBase::react(const EventInit&)
{
    checkSystemRequirements();
    return Fini::Result::handled();
}

Fini::Result RootBase::react(const FsmEvents::Update& event)
{
    SoundPlayer::update(event.dt);
    // Comes before updateCursor, because it may send the held-back release, and the cursor should
    // be asked for after the regions have dealt with that.
    advancePendingDrag(event.dt);
    updateCursor();
    if (cursorObj_)
    {
        cursorObj_->setPosition(Vector3(mousePos_.x, mousePos_.y, 0.0f));
        cursorObj_->setDirty();
    }
    sceneCursor_->update(event.dt);
    if (overlayGui_)
        overlayGui_->update(event.dt);
    ORB_CHECK(processingUpdate_);
    processingUpdate_ = false;
    // Counts updates, not time. A countdown of 2 goes to 1 in the first update and to 0 in the
    // second, which lets input through again.
    if (inputResumeCountdown_ && --*inputResumeCountdown_ <= 0)
    {
        inputResumeCountdown_.reset();
        inputSuspended_ = false;
    }
    tellFailedSave();
    return Fini::Result::handled();
}

Fini::Result RootBase::react(const FsmEvents::Render&)
{
    if (SceneCamera* camera = sceneCursor_->getCamera())
        camera->render(1.0f);
    // Drawn after the cursor scene, so the overlay lies over the cursor. The update by zero
    // refreshes it without moving its time on.
    if (overlayGui_)
    {
        overlayGui_->update(0.0f);
        if (SceneCamera* camera = overlayGui_->getScene().getCamera())
            camera->render(1.0f);
    }
    ORB_CHECK(processingRender_);
    processingRender_ = false;
    if (slowRender_ && GlobalConfig::instance().devMode_)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return Fini::Result::handled();
}

Fini::Result RootBase::react(const FsmEvents::Quit&)
{
    // Only the flag is raised; the services stay up until the destructor runs.
    MainLoopState::instance().quit_ = true;
    return Fini::Result::handled();
}

Fini::Result RootBase::react(const FsmEvents::ForceClearCursorParticles&)
{
    clearCursorParticles();
    return Fini::Result::handled();
}

void RootBase::clearCursorParticles()
{
    for (auto& [id, cursor] : cursors_)
    {
        SceneNode* node = cursor.particles;
        if (!node)
            continue;
        // Remembered so that only a cursor that was emitting before starts again at the end.
        const bool emitting = ParticleMesh::isEmittingRecursive(*node);
        // Emission has to stop first: fresh particles would keep the loop below from ending.
        ParticleMesh::setEmittingRecursive(*node, false);
        ParticleMesh::clearParticlesRecursive(*node);
        // Steps the scene until no particle of this node is alive. The steps move the whole cursor
        // scene, not just this node, and a disabled node is not waited for.
        while (node->isEnabled() && !ParticleMesh::noParticlesAliveRecursive(*node, true))
            sceneCursor_->update(cursorParticlesClearStep);
        if (emitting)
            ParticleMesh::setEmittingRecursive(*node, true);
    }
}

void RootBase::onChar(RenderWnd&, uint32_t code)
{
    if (isScreensaver())
    {
        requestQuit();
        return;
    }
    getFsm().processEvent(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::Char, static_cast<int>(code)));
}

void RootBase::onKeyDown(RenderWnd&, uint32_t key)
{
    onKey(FsmEvents::KeyboardEvent::KeyDown, key);
}

void RootBase::onKeyUp(RenderWnd&, uint32_t key)
{
    onKey(FsmEvents::KeyboardEvent::KeyUp, key);
}

void RootBase::onKey(int kind, uint32_t key)
{
    if (isScreensaver())
    {
        requestQuit();
        return;
    }
    const bool down = kind == FsmEvents::KeyboardEvent::KeyDown;
    // Recorded before the shortcuts are tested, so they see the state with this key included. A
    // code beyond the table is still sent on, only not remembered.
    if (key < keyDown_.size())
        keyDown_[key] = down;
    // Shortcuts act on the press, the layout switch on a release. With Ctrl and Shift held,
    // letting go of the first switches the layout; letting go of the second finds the other
    // already up, so the pair switches once.
    if (down)
    {
        if (key == Key::numpadMultiply && GlobalConfig::instance().devMode_)
            slowRender_ = !slowRender_;
        else if (key == Key::f1 && keyDown_[Key::control])
            SoundSystemAL::instance().dumpPlayingSounds();
        else if (key == Key::f4 && keyDown_[Key::alt])
            requestQuit();
    }
    else if ((key == Key::shift && keyDown_[Key::control]) ||
             ((key == Key::control || key == Key::alt) && keyDown_[Key::shift]))
        switchToNextTextInputKeyboardLayout();
    // Sent for the shortcut keys as well, so the regions hear those too.
    getFsm().processEvent(FsmEvents::KeyboardEvent(kind, static_cast<int>(key)));
}

void RootBase::onMouseMove(RenderWnd&, uint32_t x, uint32_t y)
{
    onMouse(FsmEvents::MouseEvent::Move, x, y);
}

void RootBase::onMousePosition(RenderWnd&, uint32_t x, uint32_t y)
{
    // Hover updates the position like a move, but it does not count as movement for a pending
    // drag.
    onMouse(FsmEvents::MouseEvent::Hover, x, y);
}

void RootBase::onLeftButtonDown(RenderWnd&, uint32_t x, uint32_t y)
{
    // Set here whether or not the regions get the event; setCursor compares it on the next update
    // to choose the pressed picture.
    leftButtonDown_ = true;
    onMouse(FsmEvents::MouseEvent::LeftPress, x, y);
}

void RootBase::onLeftButtonUp(RenderWnd&, uint32_t x, uint32_t y)
{
    leftButtonDown_ = false;
    onMouse(FsmEvents::MouseEvent::LeftRelease, x, y);
}

void RootBase::onRightButtonDown(RenderWnd&, uint32_t x, uint32_t y)
{
    rightButtonDown_ = true;
    onMouse(FsmEvents::MouseEvent::RightPress, x, y);
}

void RootBase::onRightButtonUp(RenderWnd&, uint32_t x, uint32_t y)
{
    rightButtonDown_ = false;
    onMouse(FsmEvents::MouseEvent::RightRelease, x, y);
}

void RootBase::onMiddleButtonDown(RenderWnd&, uint32_t x, uint32_t y)
{
    onMouse(FsmEvents::MouseEvent::MiddlePress, x, y);
}

void RootBase::onMiddleButtonUp(RenderWnd&, uint32_t x, uint32_t y)
{
    onMouse(FsmEvents::MouseEvent::MiddleRelease, x, y);
}

void RootBase::onMouseLeave(RenderWnd&, uint32_t x, uint32_t y)
{
    onMouse(FsmEvents::MouseEvent::Leave, x, y);
}

// All mouse callbacks end here. A press that DragAndDrop accepts becomes a pending drag, which the
// regions see as two clicks: press, then a release that advancePendingDrag sends while the button
// is still held, then, when the player lets go, an extra press followed by the real release.
void RootBase::onMouse(int kind, uint32_t x, uint32_t y)
{
    using Mouse = FsmEvents::MouseEvent;
    mousePos_ = Vector2(static_cast<float>(x), static_cast<float>(y));
    // The origin is set once, from the first position reported in full screen, so movement before
    // that does not count towards ending the screensaver.
    if (!screensaverOrigin_ && rendererIsFullScreen())
        screensaverOrigin_ = mousePos_;
    if (isScreensaver())
    {
        // Both sides are squared, which spares the root; a movement within the limit does not
        // quit.
        if (screensaverOrigin_ && (mousePos_ - *screensaverOrigin_).lengthSquared() > screensaverMoveLimitSquared)
            requestQuit();
        return;
    }
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    Fini::Fsm& fsm = getFsm();
    switch (kind)
    {
    case Mouse::LeftPress:
    {
        bool accepted = false;
        // Sent ahead of the press itself. The listener answers through the pointer to a local
        // variable, which works only because processEvent finishes before it returns.
        fsm.processEvent(FsmEvents::DragAndDrop(ix, iy, &accepted));
        if (accepted)
            pendingDrag_ = PendingDrag{mousePos_};
        else
            pendingDrag_.reset();
        break;
    }
    case Mouse::LeftRelease:
    case Mouse::Leave:
        if (pendingDrag_)
        {
            // The extra press goes out only if the release was already sent. A button let go
            // before the delay is over stays an ordinary click.
            if (pendingDrag_->pressReleased)
                fsm.processEvent(Mouse(Mouse::LeftPress, ix, iy));
            pendingDrag_.reset();
        }
        break;
    case Mouse::Move:
        // Once set, moved stays set even if the pointer comes back. The distance is compared
        // squared: with a threshold of 25, a move by 3 and 4 gives 9 + 16 = 25 and counts.
        if (pendingDrag_ && !pendingDrag_->moved &&
            config_->dragMoveThresholdSquared_ <= (mousePos_ - pendingDrag_->start).lengthSquared())
            pendingDrag_->moved = true;
        break;
    default:
        break;
    }
    fsm.processEvent(Mouse(kind, ix, iy));
}

void RootBase::advancePendingDrag(float dt)
{
    // The release is sent once for a drag; after that the drag only waits for the real release or
    // for the pointer to leave.
    if (!pendingDrag_ || pendingDrag_->pressReleased)
        return;
    pendingDrag_->elapsed += dt;
    // The time runs from the press in both cases, not from the movement, so a drag that starts to
    // move may find the other delay already over at the next update.
    const float delay = pendingDrag_->moved ? config_->dragDefaultDelay_ : config_->dragNoMoveDelay_;
    if (delay <= pendingDrag_->elapsed)
    {
        // Goes to where the press was, not to where the pointer is now, so that press and release
        // together make a click on the item picked up.
        getFsm().processEvent(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease,
                                                    static_cast<int>(pendingDrag_->start.x),
                                                    static_cast<int>(pendingDrag_->start.y)));
        pendingDrag_->pressReleased = true;
    }
}

void RootBase::onActiveChanged(RenderWnd&, bool active)
{
    if (!active)
    {
        inputSuspended_ = true;
        // Losing the focus again during the countdown cancels it; otherwise input would open while
        // the window is inactive.
        inputResumeCountdown_.reset();
        if (autoPause())
        {
            muteSoundThreads(true);
            postEvent(MenuStates::Events::OpenOptions());
        }
    }
    else
    {
        // Coming back only starts the countdown that the Update reaction runs down. The sound
        // returns at once, but nothing here closes the pause menu.
        inputResumeCountdown_ = inputResumeUpdates;
        if (autoPause())
            muteSoundThreads(false);
    }
    active_ = active;
}

void RootBase::onCloseRequest(RenderWnd& window)
{
    requestQuit();
    // The request becomes an ordinary quit and the window stays, because frames may still draw to
    // it until stopServices closes it.
    window.closeAccepted_ = false;
}

void RootBase::updateCursor()
{
    const int x = static_cast<int>(mousePos_.x);
    const int y = static_cast<int>(mousePos_.y);
    Fini::Fsm& fsm = getFsm();
    std::optional<CrcString> cursor;
    // Asked on every update and not only on movement, as what lies under a resting pointer can
    // change. Nobody answering leaves the value empty and hides the cursor; the same happens while
    // input is suspended, because routeInput stops the question.
    fsm.processEvent(FsmEvents::UpdateCursor(x, y, &cursor));
    setCursor(cursor);
    std::optional<CrcString> tooltip;
    std::string text;
    fsm.processEvent(FsmEvents::UpdateCursorTooltip(x, y, &tooltip, &text));
    // Sent with an empty answer too, so the receiver also learns that there is no tooltip any
    // more.
    fsm.processEvent(TopmostBubbleEvents::SetCursorTooltip(std::move(tooltip), std::move(text)));
}

void RootBase::muteSoundThreads(bool muted)
{
    for (SoundThread* thread : {&getSoundFxThread(), &getSoundEnvThread(), musicThread_.get()})
    {
        thread->setMuted(muted);
        thread->wake();
    }
}

void RootBase::setCursor(const std::optional<CrcString>& cursor)
{
    const std::pair<bool, bool> buttons{leftButtonDown_, rightButtonDown_};
    // Called on every update, so the usual case leaves here. The buttons belong to the comparison
    // because a press can change picture and hotspot of the same cursor.
    if (cursor == currentCursor_ && buttons == cursorButtons_)
        return;
    if (currentCursor_)
        if (const auto current = cursors_.find(*currentCursor_); current != cursors_.end() && current->second.particles)
            current->second.particles->setEnabled(false);
    // Marks a change from one cursor to another; a cursor that appears, vanishes or is merely
    // pressed does not post it.
    if (cursor && currentCursor_ && !(*cursor == *currentCursor_))
        postEvent(FsmEvents::CursorChanged());
    currentCursor_ = cursor;
    cursorButtons_ = buttons;
    if (!cursorObj_)
        return;
    // Hidden first, so that no cursor, or an id without a description, simply returns below and
    // leaves it hidden.
    cursorObj_->setVisible(false);
    const auto found = cursor ? cursors_.find(*cursor) : cursors_.end();
    if (found == cursors_.end())
        return;
    Cursor& shown = found->second;
    cursorObj_->setVisible(true);
    // Showing the object enabled every particles node under it.
    for (auto& [id, other] : cursors_)
        if (other.particles && &other != &shown)
            other.particles->setEnabled(false);
    if (renderWnd_->isSystemCursor() && isIdleCursor(*cursor))
        cursorObj_->removeTexture(); // the system arrow is what the player sees
    else
        applyCursorPicture(shown, buttons.first || buttons.second);
    // Done for the system arrow as well: only the picture is replaced, not the particles.
    if (shown.particles)
        shown.particles->setEnabled(true);
}

void RootBase::applyCursorPicture(Cursor& cursor, bool pressed)
{
    const bool usePressed = pressed && cursor.srcPressed;
    boost::intrusive_ptr<TextureInst>& texture = usePressed ? cursor.texturePressed : cursor.texture;
    // texture refers to a field of the cursor, so each picture is loaded on first use and kept
    // there for later calls.
    if (!texture)
        texture = TextureMan::instance()->loadResource(usePressed ? *cursor.srcPressed : cursor.src)->createInst();
    cursorObj_->setTexture(texture.get());
    // Picture and hotspot are optional separately: a cursor with a pressed hotspot but no pressed
    // picture keeps its normal picture and still shifts the pivot.
    cursorObj_->setPivot(pressed && cursor.hotspotPressed ? *cursor.hotspotPressed : cursor.hotspot);
}
}
