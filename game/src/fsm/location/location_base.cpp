/*
 * Runs one visit to a location: enter looks it up and opens a resource group, which the destructor
 * unloads. Section changes pass through gotoSection, which updates the model and then posts a
 * Transit or, when immediate, transits the requesting state itself; location changes end in
 * gotoLocationImpl, which enters Location anew with other parameters. Route functions fix the
 * order in which regions are offered an event, and screen input is turned into section coordinates
 * and sent round again as location events. Steps that must finish before the next line use
 * processEvent; the rest is posted.
 */
#include "game/src/fsm/location/location_base.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_visible.h"
#include "game/src/fsm/location/initial.h"
#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/wait_section.h"
#include "game/src/fsm/player_messages.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/location/location.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "fini/reaction.h"
#include "fini/rule_functor.h"
#include "fini/state_cast.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/journal_base.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/gamecore/variable_number.h"
#include "game/src/gamecore/variable_val.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/resource_system.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <typeinfo>

namespace FsmStates
{
namespace
{
using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Windows virtual-key codes of the development keys.
enum DevKey : int
{
    NumpadPlus = 107,
    NumpadMinus = 109,
    F3 = 114,
    F6 = 117,
    F8 = 119,
    F9 = 120,
    F10 = 121,
};

// Region numbers in drawing order, so a later one covers an earlier one: 4 lies at the bottom and
// 7 on top. Regions 3 and 9 are absent and get no Render event by this route.
constexpr std::array<unsigned, 8> renderOrder{4, 0, 1, 2, 5, 6, 8, 7};
// Where the fade region draws, and what an opaque fade leaves to draw.
constexpr unsigned fadeRenderPosition = 6;
// Position 6 holds region 8. A reordering that moves the fade region stops the build here, where
// otherwise routeRender would skip the wrong regions.
static_assert(renderOrder[fadeRenderPosition] == FsmStates::LocationStates::FadeVisible::kRegion);
// The same eight regions as in renderOrder, but region 4 comes after 2 and no longer lies at the
// bottom.
constexpr std::array<unsigned, 8> renderToTextureOrder{0, 1, 2, 4, 5, 6, 8, 7};
// Holds each of the ten regions once. The walk ends as soon as one has handled the event, so
// region 6 outranks the others and region 0 is asked last.
constexpr std::array<unsigned, 10> inputOrder{6, 8, 3, 9, 4, 7, 5, 2, 1, 0};
// Region 3 is asked first about a change of section or location, then the others by number.
constexpr std::array<unsigned, 10> changeOrder{3, 0, 1, 2, 4, 5, 6, 7, 8, 9};
// The regions that still step while the game's time stands.
constexpr unsigned firstRegionUpdatedInPause = 6;

template <std::size_t N>
std::optional<unsigned> inOrder(const std::array<unsigned, N>& order, unsigned i)
{
    // An index past the end gives nullopt, which tells the caller that there are no more regions
    // to visit.
    if (i < order.size())
        return order[i];
    return std::nullopt;
}

// A mini-game whose configuration did not load is not started.
bool isMinigameDamaged(Gamecore::Section& section)
{
    // A section that is not a mini-game counts as undamaged, so callers can ask about any section.
    const Gamecore::Sections::Minigame* minigame = section.getMinigame();
    return minigame && !minigame->getModel().getConfig().isLoaded();
}

bool isHobRoundRunning(const Gamecore::Section* section)
{
    // A null section, one that is not an explore section, one without a link and one without a
    // current stage all count as having no running round. The cast is there only to call
    // getExplore; the function itself just reads.
    Gamecore::Sections::Explore* explore = section ? const_cast<Gamecore::Section*>(section)->getExplore() : nullptr;
    return explore && explore->getHobLink() && explore->getHobLink()->getCurrentStage();
}

// Posts what a section shown over the main view needs from the HUD or the inset frame.
void postFrontSectionRequests(Fini::StateBase& state, const Gamecore::Section& section)
{
    // In the other content modes nothing is posted. gotoSection has already posted HideExitSection
    // and the disabling of inset input, so these requests come later in the queue and have the
    // last word.
    if (section.getContentMode() == Gamecore::Section::CM_FullScreen)
        state.postEvent(HudEvents::ShowExitSection());
    else if (section.getContentMode() == Gamecore::Section::CM_Inset)
        state.postEvent(LocationEvents::SetInsetInputEnabled(true));
}

// Back to the main view with nothing over it.
class MainExploreTransiter : public FsmTransiter
{
public:
    explicit MainExploreTransiter(LocationBase& location) : location_(location) {}

    Fini::Result transit(Fini::StateBase& state) override
    {
        const Gamecore::Model& model = location_.getModel();
        const Gamecore::LocationBase* location = location_.getLocation();
        // The main section is examined, not the current one, because this transit leads to the
        // main view. A round running there or a scripted puzzle has its own claim on the HUD, so
        // the inventory is asked for only when neither exists.
        const bool roundRunning = location && isHobRoundRunning(location->getMainSection());
        if (!model.getScriptedPuzzleCallbackObject() && !roundRunning)
            state.postEvent(HudEvents::ShowInventory(false));
        return state.transit<LocationStates::Empty>();
    }

private:
    LocationBase& location_;
};

class FrontExploreTransiter : public FsmTransiter
{
public:
    explicit FrontExploreTransiter(Gamecore::Sections::Explore& section) : section_(section) {}

    Fini::Result transit(Fini::StateBase& state) override
    {
        postFrontSectionRequests(state, section_);
        // The parameters must be stored before the transit, since the state being entered fetches
        // them from the machine, as enter does with its own.
        state.getFsm().setParameters(LocationStates::Explore::Parameters{&section_});
        return state.transit<LocationStates::Explore>();
    }

private:
    Gamecore::Sections::Explore& section_;
};

class MinigameTransiter : public FsmTransiter
{
public:
    explicit MinigameTransiter(Gamecore::Sections::Minigame& section) : section_(section) {}

    Fini::Result transit(Fini::StateBase& state) override
    {
        postFrontSectionRequests(state, section_);
        // The mini-game's state type is not known here: the description found for the section
        // picks it and performs the transit. Parameters are set only after one is found, so none
        // are left behind when the transit does not happen.
        const LocationStates::PuzzleDescBase* desc = LocationStates::PuzzleDescBase::find(section_.getDesc());
        if (!desc)
        {
            // A mini-game without a state: region 1 keeps its state.
            ORB_NOENTRY();
            return Fini::Result::handled();
        }
        state.getFsm().setParameters(LocationStates::Puzzles::MinigameBase::Parameters{&section_});
        return desc->transit(state);
    }

private:
    Gamecore::Sections::Minigame& section_;
};
}

LocationBase::LocationBase()
    : root_(Fini::requireAncestor<RootBase>(*this)), game_(Fini::requireAncestor<GameBase>(*this)),
      model_(game_.getModel()), locationsConfig_(root_.getConfig().locations_), loadLocationsDelay_(0.0f)
{
    // Scripts' sound effects are reported to this object from now on; the destructor hands the
    // role back.
    game_.setScriptSfxOwner(this);
    enter();
}

void LocationBase::enter()
{
    const Clock::time_point start = Clock::now();

    // The group is opened before the lookup, so that resources loaded on this thread during the
    // visit can be counted to it. The destructor unloads by the same mask.
    resGroup_ = Rs::ResourceSystem::instance().createGroup();
    ORB_CHECK(resGroup_);
    if (resGroup_)
        threadGroupsScope_ = std::make_unique<Rs::ThreadGroupsScope>(resGroup_->mask_);

    const Parameters* parameters = getFsm().getParameters<Parameters>();
    ORB_CHECK(parameters);
    const std::string name = parameters ? parameters->locationName : std::string();
    ORB_LOG_INFO("Entering location '%s'", name.c_str());

    const Clock::time_point lookup = Clock::now();
    location_ = model_.getLocation(name);
    ORB_LOG_INFO("gameModel_.getLocation('%s') - time spent: %d ms", name.c_str(),
                 static_cast<int>(millisecondsSince(lookup)));
    if (!location_)
    {
        // A name from a save that the game no longer has: the visit cannot
        // go on, nor may the name be saved again.
        ORB_LOG_ERROR("Location '%s' does not exist: the game is given up", name.c_str());
        game_.exitAsCorrupted();
    }
    else
    {
        location_->getReloadListeners().add(*this);
        // Posted, not called: this runs inside the constructor, before the child states that deal
        // with a section change have been entered.
        if (const std::optional<std::string>& section = model_.getCurrentSectionName())
            postEvent(LocationEvents::GotoSection(*section, false, false));
        // Needed when a save opens at a mini-game that cannot start: refuseDamagedMinigame then
        // falls back on this section. An ordinary gotoSection overwrites it.
        if (const std::optional<std::string>& previous = model_.getPreviousSectionName())
            previousSection_ = location_->getSection(*previous);
        game_.setMusicPlaylist(location_->getMusicPlaylist());
        // gotoLocationImpl passes true and the reset reaction false. Without a crossfade nothing
        // would uncover the new picture, so a fade in is requested instead.
        crossfade_ = parameters && parameters->crossfade;
        if (!crossfade_)
            postEvent(LocationEvents::FadeIn());
        postEvent(GameplayEvents::NotifyLocationChanged());
        // The lock is kept in the model and outlasts a visit, so the HUD is told of it again here.
        // The destructor posts the matching release, which keeps the two in pairs.
        if (model_.isInputLocked())
            postEvent(HudEvents::LockInput::lock());
        // Entering a location saves the game, but not while a cutscene is set.
        if (!model_.getCutscene().getName())
            game_.saveGame();
    }

    // Loading may have taken long; restarting the frame timer keeps that time out of the next
    // frame's step.
    if (Timer* timer = Timer::frameTimer())
        timer->reset();
    ORB_LOG_INFO("LocationBase constructor - time spent: %d ms", static_cast<int>(millisecondsSince(start)));
}

LocationBase::~LocationBase()
{
    // The lookup in enter can fail, so location_ may be null here.
    if (location_)
        ORB_LOG_DEBUG("Exiting location '%s'", location_->getName().c_str());
    // Unnamed effects have no listeners but those whose name a later effect took.
    for (int id : unnamedSfx_)
        root_.clearSfxCallbacks(id);
    for (const auto& [name, id] : namedSfx_)
        root_.clearSfxCallbacks(id);
    // Cleared only while it still names this object, so that an owner set in the meantime is kept.
    if (game_.getScriptSfxOwner() == this)
        game_.setScriptSfxOwner(nullptr);
    postEvent(LocationBubbleEvents::ForceHideAllBubbles());
    // The reset reaction merely sets the flag. The reload waits until the visit is being left, so
    // that it does not replace data in the middle of that reaction.
    if (reloadOnExit_ && location_)
        location_->reload();
    Gamecore::Tutorial& tutorial = model_.getTutorial();
    if (tutorial.getActive())
        tutorial.resetActive();
    model_.setTutorialObject(nullptr);
    if (model_.isInputLocked())
        postEvent(HudEvents::LockInput::release());
    postEvent(FsmEvents::ForceClearCursorParticles());

    // The order of the teardown matters: first the scope that uses the mask ends, then the
    // resources carrying the mask are unloaded, and only then is the group itself released.
    threadGroupsScope_.reset();
    if (resGroup_)
    {
        Rs::ResourceSystem& resources = Rs::ResourceSystem::instance();
        resources.unloadGroups(resGroup_->mask_);
        resources.releaseGroup(*resGroup_);
    }
}

void LocationBase::declare(Fini::StateDesc& desc)
{
    // An event may appear both here and among the routes below: the route offers it to the
    // regions, and the reaction is what the location does when it gets the event itself. For
    // GotoSection that reaction only logs an error, as a region should have taken it.
    Fini::addReactions<
        LocationBase, FsmEvents::Update, FsmEvents::Render, FsmEvents::KeyboardEvent, FsmEvents::DragAndDrop,
        FsmEvents::MouseEvent, FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip, LocationEvents::DragAndDrop,
        LocationEvents::MouseEvent, LocationEvents::UpdateCursor, LocationEvents::UpdateCursorTooltip,
        LocationEvents::GotoSection, LocationEvents::ApplyTransit, LocationEvents::ExitCurrentSection,
        LocationEvents::GotoLocation, LocationEvents::RefreshHudExclusiveSection, LocationEvents::LockControls,
        LocationEvents::StartHobRound, LocationEvents::NotifyHobObjectClicked, LocationEvents::NotifyHobObjectFound,
        LocationEvents::FadeOutFinished, LocationEvents::RenderMainExplore, LocationEvents::RenderFrontExplore,
        LocationEvents::RestartCrossfade, GameplayEvents::InitHudSectionStates, GameEvents::Pause, GameEvents::Unpause,
        GameEvents::SkipMinigame, GameEvents::HelpMinigame, GameEvents::FillSkipProgress, EventReset>(desc);

    Fini::addRoute<FsmEvents::Update, &LocationBase::routeUpdate>(desc);
    Fini::addRoute<FsmEvents::Render, &LocationBase::routeRender>(desc);
    Fini::addRoute<FsmEvents::RenderToTexture, &LocationBase::routeRenderToTexture>(desc);
    Fini::addRoute<FsmEvents::MouseEvent, &LocationBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::KeyboardEvent, &LocationBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::UpdateCursor, &LocationBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::UpdateCursorTooltip, &LocationBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::DragAndDrop, &LocationBase::routeInput>(desc);
    Fini::addRoute<LocationEvents::MouseEvent, &LocationBase::routeInput>(desc);
    Fini::addRoute<LocationEvents::UpdateCursor, &LocationBase::routeInput>(desc);
    Fini::addRoute<LocationEvents::UpdateCursorTooltip, &LocationBase::routeInput>(desc);
    Fini::addRoute<LocationEvents::SwitchScreenEffect, &LocationBase::routeChange>(desc);
    Fini::addRoute<LocationEvents::GotoSection, &LocationBase::routeChange>(desc);
    Fini::addRoute<LocationEvents::GotoLocation, &LocationBase::routeChange>(desc);
}

std::optional<unsigned> LocationBase::routeUpdate(unsigned i)
{
    // While paused, steps 0, 1 and 2 of the walk become regions 6, 7 and 8, so regions 0 to 5 get
    // no Update. The bound is tested after the shift, which simply makes the walk shorter.
    if (model_.getPauseCount() > 0)
        i += firstRegionUpdatedInPause;
    return i < regionCount ? std::optional<unsigned>(i) : std::nullopt;
}

std::optional<unsigned> LocationBase::routeRender(unsigned i)
{
    // Decided once a frame, as the first region is asked for: under a fade
    // that hides the location the regions before it would change no pixel.
    if (i == 0)
    {
        // The cast fits because the state was looked up by FadeVisible's own descriptor. The
        // result is null when no such state is active.
        const auto* fade = static_cast<const LocationStates::FadeVisible*>(
            getFsm().findActiveState(&LocationStates::FadeVisible::getStateDescriptor()));
        // Kept in a member because the later steps of this frame must use the same shift; a fresh
        // answer halfway could repeat or skip a region.
        renderFromFade_ = fade != nullptr && fade->hidesLocation();
    }
    // Under a hiding fade step 0 reads position 6, region 8, step 1 reads region 7, and step 2
    // lies past the end. Otherwise the walk starts with region 4.
    return inOrder(renderOrder, renderFromFade_ ? i + fadeRenderPosition : i);
}

std::optional<unsigned> LocationBase::routeRenderToTexture(unsigned i)
{
    return inOrder(renderToTextureOrder, i);
}

std::optional<unsigned> LocationBase::routeInput(unsigned i, const Fini::Event& event)
{
    // Asked before each further region: once one has handled the event, the regions behind it do
    // not see it.
    if (event.isHandled())
        return std::nullopt;
    return inOrder(inputOrder, i);
}

std::optional<unsigned> LocationBase::routeChange(unsigned i, const Fini::Event& event)
{
    if (event.isHandled())
        return std::nullopt;
    return inOrder(changeOrder, i);
}

void LocationBase::onLocationReload()
{
    // Processed rather than posted, so the reset is dealt with within this call and does not wait
    // behind queued events that were meant for the old data.
    getFsm().processEvent(EventReset());
}

std::string LocationBase::className() const
{
    return boost::core::demangle(typeid(*this).name());
}

void LocationBase::runScript(const std::string& script) const
{
    game_.getScriptContext().executeLuaScriptReference(script);
}

// ---- sections and locations ----

Fini::Result LocationBase::gotoSection(const std::string& name, Fini::StateBase& requester, bool noScripts,
                                       bool immediate)
{
    // The change runs in a fixed order: checks that may refuse or put it off, the exit of the old
    // section, the new names in the model, and then the entry. currentSection_ does not change
    // before the checks have passed, so a refused request leaves the player where they were.
    Gamecore::Section* section = location_ ? location_->getSection(name) : nullptr;
    if (!section)
    {
        ORB_LOG_ERROR("LocationBase::gotoSection: Can't find section '%s'", name.c_str());
        return Fini::Result::unhandled();
    }
    if (isMinigameDamaged(*section))
        return refuseDamagedMinigame(*section, requester, noScripts, immediate);
    postEvent(GameplayEvents::NotifySectionChanging());

    // The requester goes to WaitSection and takes the arguments along. None of the exit steps
    // below has run yet, so they are not done twice when the change is requested again.
    if (!section->isLoaded())
    {
        requester.getFsm().setParameters(LocationStates::WaitSection::Parameters(name, noScripts, immediate));
        return requester.transit<LocationStates::WaitSection>();
    }

    // The requester is the state that will transit, so it has to lie beneath this location.
    ORB_CHECK(requester.getDescriptor()->hasAncestor(getDescriptor()));
    postEvent(LocationBubbleEvents::ForceHideAllBubbles());
    getFsm().processEvent(LocationEvents::NotifyBeforeGotoSection());

    if (currentSection_)
    {
        // Processed at once, and followed by the exit script, because both must still find the old
        // section in currentSection_ and in the model. Posted, the event would arrive after the
        // names below had changed.
        getFsm().processEvent(LocationEvents::BeforeExitSection());
        if (!noScripts && currentSection_->getOnExitScript())
            runScript(*currentSection_->getOnExitScript());
    }
    postEvent(HudEvents::HideExitSection());
    postEvent(LocationEvents::SetInsetInputEnabled(false));

    previousSection_ = currentSection_;
    currentSection_ = section;
    // On the first section of a visit there is nothing to go back to, and a name left over from a
    // save is cleared.
    if (previousSection_)
        model_.setPreviousSectionName(previousSection_->getName());
    else
        model_.resetPreviousSectionName();
    model_.setCurrentSectionName(name);

    const std::optional<std::string> onEnterScript = noScripts ? std::nullopt : section->getOnEnterScript();

    // A transit frames an inset shown from a full-screen section or another
    // inset itself; an immediate change has no transit to do it.
    const bool framedBefore = previousSection_ && previousSection_->getContentMode() == Gamecore::Section::CM_Inset;
    // No previous section counts as the main view, as when a visit starts directly at an inset.
    const bool overMainView = !previousSection_ || previousSection_->getContentMode() == Gamecore::Section::CM_Location;
    // From a full-screen section to an inset, a transit makes no request here, while an immediate
    // change does. An immediate change from one inset to another makes none either, since a frame
    // is already there.
    if (section->getContentMode() == Gamecore::Section::CM_Inset && (overMainView || (immediate && !framedBefore)))
    {
        const Gamecore::Section::Rect& rect = section->getRect();
        postEvent(
            LocationEvents::CreateInsetFrame(section->getInsetGuiPath(), rect.left, rect.top, rect.right, rect.bottom));
    }

    if (!immediate)
    {
        // The event carries all that the later steps need: both sections, the enter script, the
        // transiter and the state to transit. Until it is applied the requester stays as it is,
        // although currentSection_ and the model already name the new section.
        postEvent(LocationEvents::Transit(previousSection_, section, onEnterScript,
                                          std::shared_ptr<FsmTransiter>(createTransiterToSection(*section)),
                                          &requester));
        return Fini::Result::handled();
    }

    if (!section->isFirstEntryDone())
    {
        // Set before the script runs, so a script that leads back into this section does not start
        // the first-entry script again. It is also set when the section has no such script.
        section->setFirstEntryDone(true);
        if (section->getOnFirstEnterScript())
            runScript(*section->getOnFirstEnterScript());
    }
    if (onEnterScript)
        runScript(*onEnterScript);
    postEvent(LocationEvents::ActivateSection(section));
    // This must be the last step: the transit may end the requester's life, so nothing may use it
    // afterwards. The temporary transiter lives until the whole return expression is done.
    return createTransiterToSection(*section)->transit(requester);
}

Fini::Result LocationBase::refuseDamagedMinigame(const Gamecore::Section& section, Fini::StateBase& requester,
                                                 bool noScripts, bool immediate)
{
    // Its configuration logged why when it failed to load.
    ORB_LOG_DEBUG("LocationBase::gotoSection: mini-game '%s' not started", section.getName().c_str());
    postEvent(PlayerMessages::messageDialog(PlayerMessages::gameDataDamaged));
    // With a section already open the message is all the player gets, and they stay in that
    // section. The search below is for a visit that has no section yet.
    if (currentSection_)
        return Fini::Result::handled();
    // Entered at it from a save: the section it was entered from, else the main view.
    Gamecore::Section* back = previousSection_;
    // With a save of previous section P and damaged mini-game M, the player lands in P. If P is
    // missing, is M itself or is damaged too, the main section takes its place. location_ is not
    // null here, as the refused section was found through it.
    if (!back || back == &section || isMinigameDamaged(*back))
        back = location_->getMainSection();
    previousSection_ = nullptr;
    // Also ends the recursion: if the main section were the damaged one, the nested call would
    // choose it again, find that it equals the refused section and stop.
    if (!back || back == &section)
        return Fini::Result::handled();
    return gotoSection(back->getName(), requester, noScripts, immediate);
}

std::unique_ptr<FsmTransiter> LocationBase::createTransiterToSection(Gamecore::Section& section)
{
    // An explore section that allows content modes is shown in front of the main view. One that
    // does not leads to the main view itself, and the front is left empty.
    if (Gamecore::Sections::Explore* explore = section.getExplore())
        return explore->areContentModesAllowed() ? std::unique_ptr<FsmTransiter>(new FrontExploreTransiter(*explore))
                                                 : std::unique_ptr<FsmTransiter>(new MainExploreTransiter(*this));
    if (Gamecore::Sections::Minigame* minigame = section.getMinigame())
        return std::make_unique<MinigameTransiter>(*minigame);
    // A section of neither kind is not expected; the main view then serves as a fallback, so
    // callers get a transiter in any case.
    ORB_NOENTRY();
    return std::make_unique<MainExploreTransiter>(*this);
}

Fini::Result LocationBase::react(const LocationEvents::GotoLocation& event)
{
    LoggerPrefix prefix("LocationBase::react(LocationEvents::GotoLocation&)");
    // A change is queued while the fade out runs. A second one in that time is dropped, so the
    // first target stands.
    if (queuedGotoLocation_)
    {
        ORB_LOG_ERROR("%s: can't process GotoLocation event - another non-crossfade location transition is already "
                      "queued!",
                      className().c_str());
        return Fini::Result::handled();
    }
    // Refused here, while the current location still stands: a name the
    // game does not know would otherwise be entered and saved.
    if (!model_.findLocation(event.location))
    {
        ORB_LOG_ERROR("%s: unknown location '%s'", className().c_str(), event.location.c_str());
        return Fini::Result::handled();
    }

    if (event.crossfade)
    {
        const Clock::time_point start = Clock::now();
        // Processed at once, because the picture of this location has to be taken while its states
        // still exist; the call below leaves them.
        getFsm().processEvent(LocationEvents::RenderToTexture());
        ORB_LOG_INFO("processEvent(LocationEvents::RenderToTexture()) - time spent: %d ms",
                     static_cast<int>(millisecondsSince(start)));
        return gotoLocationImpl(event);
    }

    // The next location crossfades in from an empty picture.
    game_.swapCrossfadeRTT();
    // A frame of another type gives null. Then, or without a render system, clearing is skipped
    // and the change of location still goes ahead.
    auto* frame = dynamic_cast<TextureFramePlain*>(&game_.getCurrentCrossfadeRTTFrame());
    ORB_CHECK(frame);
    if (RenderSystem* renderSystem = RenderSystem::existingInstance(); renderSystem && frame)
    {
        // The window's targets are set again right after the clear; if the texture stayed the
        // target, later drawing would go into it and not to the screen.
        renderSystem->setRenderTarget(frame);
        renderSystem->clear(3, 0, 1.0f, std::nullopt);
        renderSystem->setWindowRenderTargets();
    }
    if (event.immediate)
        return gotoLocationImpl(event);
    // The event is gone when this reaction returns, so a copy is kept. FadeOutFinished carries on
    // from it, and until then it also blocks input through isInputBlocked.
    queuedGotoLocation_ = event;
    postEvent(LocationEvents::FadeOut());
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::FadeOutFinished&)
{
    // A fade out can end without a change of location waiting; the event is then left for others.
    if (!queuedGotoLocation_)
        return Fini::Result::unhandled();
    return gotoLocationImpl(*queuedGotoLocation_);
}

Fini::Result LocationBase::gotoLocationImpl(const LocationEvents::GotoLocation& event)
{
    LoggerPrefix prefix("LocationBase::gotoLocationImpl()");
    // The event may live in queuedGotoLocation_, which the transition destroys.
    const std::string target = event.location;

    Clock::time_point start = Clock::now();
    game_.stopAllLoopedSounds();
    ORB_LOG_INFO("stopAllLoopedSounds() - time spent: %d ms", static_cast<int>(millisecondsSince(start)));

    if (currentSection_)
    {
        start = Clock::now();
        // The exit event and the exit script run while the model still names the old location and
        // section, which they may ask for. The names change only below.
        getFsm().processEvent(LocationEvents::BeforeExitSection());
        ORB_LOG_INFO("processEvent(LocationEvents::BeforeExitSection()) - time spent: %d ms",
                     static_cast<int>(millisecondsSince(start)));
        if (const std::optional<std::string>& onExit = currentSection_->getOnExitScript())
        {
            start = Clock::now();
            runScript(*onExit);
            ORB_LOG_INFO("executeLuaScriptFunctionFromFile(*scriptOnExit) - time spent: %d ms",
                         static_cast<int>(millisecondsSince(start)));
        }
    }

    // From here on the model describes the new location. With the section names cleared, enter
    // posts no GotoSection from saved names and has no previous section to remember.
    model_.setCurrentLocationName(target);
    model_.resetCurrentSectionName();
    model_.resetPreviousSectionName();
    model_.setScreenEffect(0);

    // Crossfade is true even after a fade out: the picture was cleared before that, so the new
    // location appears out of an empty one.
    getFsm().setParameters(Parameters{target, true});
    return transit<Location>();
}

void LocationBase::initHudSectionStates(Gamecore::Section* section)
{
    LoggerPrefix prefix("LocationBase::InitHudSectionStates()");
    // A null section stands for the current one, which may be null as well; the steps below allow
    // for that.
    if (!section)
        section = currentSection_;

    if (!model_.getJournal().isEnabled())
        postEvent(HudEvents::HideJournal(true));
    if (!model_.isHintBottleEnabled())
        postEvent(HudEvents::HideHints(true));

    // The puzzle part stays for a scripted puzzle, or for an unfinished mini-game that may be
    // skipped. Otherwise it is hidden.
    bool puzzleKept = model_.getScriptedPuzzleCallbackObject().has_value();
    if (Gamecore::Sections::Minigame* minigame = section ? section->getMinigame() : nullptr)
        puzzleKept = puzzleKept || (!minigame->getModel().isFinished() && minigame->getModel().isSkipAllowed());
    if (!puzzleKept)
    {
        ORB_LOG_INFO("posting HudEvents::HidePuzzle");
        postEvent(HudEvents::HidePuzzle(true));
    }

    const bool roundRunning = isHobRoundRunning(section);
    if (roundRunning)
        postEvent(HudEvents::ResetHob());
    else
        postEvent(HudEvents::HideHob(true));

    // The inventory comes up only when neither a puzzle nor a round has claimed the HUD and the
    // model has it enabled.
    if (!puzzleKept && !roundRunning && model_.getInventory().isEnabled())
        postEvent(HudEvents::ShowInventory(true));

    onInitHudSectionStates(section);
}

void LocationBase::updateScriptedMinigames(float dt)
{
    // The gameplay state is queried last, so it is not asked at all while paused or without a
    // scripted puzzle.
    if (game_.isPaused() || !model_.getScriptedPuzzleCallbackObject() ||
        !ancestor<Gameplay>().queryIncrementSkipPuzzleProgress())
        return;
    const std::string& name = model_.getScriptedPuzzleProgressVarName();
    // The progress is kept in the script variable itself, read and written back on each update. At
    // 0.98 with a speed of 0.1, a step of 0.5 seconds gives 1.03, which is cut to 1.
    const double grown = Gamecore::readNumberVariable(model_, name) +
                         static_cast<double>(model_.getScriptedPuzzleProgressFillSpeed()) * dt;
    const float value = std::max(std::min(static_cast<float>(grown), 1.0f), 0.0f);
    model_.setVariable(name, Gamecore::VariableVal(value));
    postEvent(HudEvents::UpdateSkipPuzzleProgress(value));
}

// ---- sound effects of the scripts ----

void LocationBase::onPlayUnnamedSfx(int id)
{
    unnamedSfx_.push_back(id);
    // This effect began after the Pause event and would play through the pause. As it is already
    // in the list, Unpause resumes it with the others.
    if (game_.isPaused())
    {
        ORB_LOG_NOTICE("%s::onPlayUnnamedSfx() - sfx started during pause, pausing automatically!",
                       className().c_str());
        root_.pauseSfx(id);
    }
}

void LocationBase::onPlayNamedSfx(const std::string& name, int id)
{
    // The earlier effect under this name plays on out of the scripts' reach,
    // still paused with the game and its listener removed when the location is left.
    if (const auto earlier = namedSfx_.find(name); earlier != namedSfx_.end() && earlier->second != id)
        unnamedSfx_.push_back(earlier->second);
    namedSfx_[name] = id;
    if (game_.isPaused())
    {
        ORB_LOG_NOTICE("%s::onPlayNamedSfx() - sfx started during pause, pausing automatically!", className().c_str());
        root_.pauseSfx(id);
    }
}

std::optional<int> LocationBase::findNamedSfx(const std::string& name) const
{
    // An effect that has ended is still found until the next Update drops it from the map.
    const auto found = namedSfx_.find(name);
    if (found == namedSfx_.end())
        return std::nullopt;
    return found->second;
}

// ---- the HUD ----

void LocationBase::hideExclusiveHudSections()
{
    postEvent(HudEvents::HideInventory(false));
    postEvent(HudEvents::HideHob(false));
    postEvent(HudEvents::HidePuzzle(false));
}

void LocationBase::refreshHudExclusiveSection()
{
    // The first claim wins: a scripted puzzle, then a mini-game, then an active round, then the
    // inventory. If none applies, all three parts are hidden.
    if (model_.getScriptedPuzzleCallbackObject())
    {
        postEvent(HudEvents::ShowPuzzle(false));
        return;
    }
    if (Gamecore::Sections::Minigame* minigame = currentSection_ ? currentSection_->getMinigame() : nullptr)
    {
        // Inside a mini-game the inventory is not considered: once it is solved, or if it may not
        // be skipped, the three parts are hidden even with the inventory enabled.
        if (!minigame->getModel().isSolved() && minigame->getModel().isSkipAllowed())
            postEvent(HudEvents::ShowPuzzle(false));
        else
            hideExclusiveHudSections();
        return;
    }
    Gamecore::Sections::Explore* explore = currentSection_ ? currentSection_->getExplore() : nullptr;
    if (explore && explore->isHobRoundActive())
        postEvent(HudEvents::ShowHob(false));
    else if (model_.getInventory().isEnabled())
        postEvent(HudEvents::ShowInventory(false));
    else
        hideExclusiveHudSections();
}

LocationBase::SectionPoint LocationBase::toSectionPoint(int x, int y) const
{
    if (!currentSection_)
        return {x, y, false};
    const Gamecore::Section::Rect& rect = currentSection_->getRect();
    // With a rectangle from 200, 100 to 800, 500, the screen point 250, 150 becomes 50, 50 and
    // lies inside. At x 800 the result is 600, which equals the width and so lies outside: the
    // right and bottom edges do not belong to the section.
    const int sx = x - rect.left;
    const int sy = y - rect.top;
    return {sx, sy, sx >= 0 && sx < rect.right - rect.left && sy >= 0 && sy < rect.bottom - rect.top};
}

bool LocationBase::isInputBlocked() const
{
    // Input has no target before the first section, none while a fade out leads to another
    // location, and is refused while scripts or the game hold the lock.
    return !currentSection_ || queuedGotoLocation_ || model_.isInputLocked();
}

// ---- reactions ----

Fini::Result LocationBase::react(const FsmEvents::Update& event)
{
    if (hudRefreshDelay_)
    {
        *hudRefreshDelay_ -= event.dt;
        if (*hudRefreshDelay_ <= 0.0f)
        {
            // Emptied before the refresh, so that the delay counts as served and runs only once.
            hudRefreshDelay_.reset();
            refreshHudExclusiveSection();
        }
    }
    // Counts up from the zero set in the constructor, unlike the HUD delay, which counts down.
    // Emptying it makes this a single call for each visit.
    if (loadLocationsDelay_)
    {
        *loadLocationsDelay_ += event.dt;
        if (*loadLocationsDelay_ > loadLocationsDelay)
        {
            loadLocationsDelay_.reset();
            model_.loadLocations();
        }
    }
    // Goes backwards while erasing. The base of the next reverse iterator names the same element;
    // erase returns the one after it, and a reverse iterator made from that names the one before.
    // Erasing 6 from 5, 6, 7 therefore goes on with 5.
    for (auto it = unnamedSfx_.rbegin(); it != unnamedSfx_.rend();)
        if (!root_.isSfxPlaying(*it))
            it = std::make_reverse_iterator(unnamedSfx_.erase(std::next(it).base()));
        else
            ++it;
    std::erase_if(namedSfx_, [this](const auto& entry) { return !root_.isSfxPlaying(entry.second); });
    updateScriptedMinigames(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result LocationBase::react(const FsmEvents::Render&)
{
    // After the regions drew: the next drawing starts with a clear depth.
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->clear(2, 0, 1.0f, std::nullopt);
    return Fini::Result::unhandled();
}

Fini::Result LocationBase::react(const FsmEvents::KeyboardEvent& event)
{
    // Key releases, and presses outside development mode, pass on unhandled. In development mode
    // only the keys listed below are taken.
    if (!GlobalConfig::instance().devMode_ || event.kind != FsmEvents::KeyboardEvent::KeyDown)
        return Fini::Result::unhandled();
    switch (event.key)
    {
    case NumpadPlus:
        if (model_.getHintProgress() < 1.0f)
            model_.setForcedHintRefill(true);
        break;
    case NumpadMinus:
        postEvent(GameEvents::FillSkipProgress());
        break;
    case F3:
        ORB_LOG_WARNING("Game saved");
        game_.saveGame();
        break;
    case F6:
        ORB_LOG_WARNING("CHEAT: clear inventory");
        model_.getInventory().removeAllItems();
        postEvent(HudEvents::RefreshInventory(true));
        break;
    case F8:
        postEvent(EventReset());
        break;
    case F9:
        postEvent(GameEvents::ReinitMinigame());
        break;
    case F10:
        postEvent(GameEvents::SkipMinigame());
        break;
    default:
        return Fini::Result::unhandled();
    }
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const FsmEvents::DragAndDrop& event)
{
    if (isInputBlocked())
        return Fini::Result::unhandled();
    const SectionPoint point = toSectionPoint(event.x, event.y);
    // Processed within this call because the new event points to the original one, which need not
    // exist later. The original is reported unhandled whatever the section did with it.
    if (point.inside)
        getFsm().processEvent(LocationEvents::DragAndDrop(point.x, point.y, &event));
    return Fini::Result::unhandled();
}

Fini::Result LocationBase::react(const FsmEvents::MouseEvent& event)
{
    if (isInputBlocked())
        return Fini::Result::handled();
    const SectionPoint point = toSectionPoint(event.x, event.y);
    // Releases always reach the section: a press inside still ends outside.
    if (point.inside || event.kind == FsmEvents::MouseEvent::LeftRelease ||
        event.kind == FsmEvents::MouseEvent::RightRelease)
    {
        // A hover reaches the section as a move. A release outside the rectangle comes with
        // coordinates beyond it: x 150 with a left edge of 200 gives -50, so receivers must not
        // take the point for one inside.
        const int kind = event.kind == FsmEvents::MouseEvent::Hover ? int(FsmEvents::MouseEvent::Move) : event.kind;
        postEvent(LocationEvents::MouseEvent(kind, point.x, point.y, event.reserved));
    }
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const FsmEvents::UpdateCursor& event)
{
    if (isInputBlocked())
    {
        *event.cursor = CrcString("idle");
        return Fini::Result::handled();
    }
    const SectionPoint point = toSectionPoint(event.x, event.y);
    // The answer is written through event.cursor and read by the asker after this call, so posting
    // would be too late. The question is passed on for points outside the section too.
    getFsm().processEvent(LocationEvents::UpdateCursor(point.x, point.y, event.cursor));
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const FsmEvents::UpdateCursorTooltip& event)
{
    if (isInputBlocked())
    {
        *event.tooltip = std::nullopt;
        event.text->clear();
        return Fini::Result::handled();
    }
    const SectionPoint point = toSectionPoint(event.x, event.y);
    getFsm().processEvent(LocationEvents::UpdateCursorTooltip(point.x, point.y, event.tooltip, event.text));
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::DragAndDrop&)
{
    // Reached when no region took the event, which ends here without effect. The cursor and
    // explore rendering events have the same kind of fallback further down.
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        // A click on nothing drops the item held at the cursor.
        postEvent(FsmEvents::Callbacks::MouseIdleClick());
        postEvent(GameplayEvents::DropInventoryItem(false));
    }
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::UpdateCursor&)
{
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::UpdateCursorTooltip&)
{
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::GotoSection&)
{
    ORB_LOG_ERROR("%s: LocationEvents::GotoSection was not handled by any child state!", className().c_str());
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::ApplyTransit&)
{
    ORB_LOG_ERROR("%s: LocationEvents::ApplyTransit was not handled by any child state!", className().c_str());
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::ExitCurrentSection&)
{
    // Leaving a section means going to the main one, through an ordinary change with scripts and
    // transit. Without a location nothing happens.
    if (const Gamecore::Section* main = location_ ? location_->getMainSection() : nullptr)
        postEvent(LocationEvents::GotoSection(main->getName(), false, false));
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::RefreshHudExclusiveSection& event)
{
    // The earliest refresh wins. With 0.5 seconds left, a request for 0.8 is dropped and one for
    // 0.2 replaces it; a delay of zero refreshes at once and cancels the pending one.
    if (hudRefreshDelay_ && event.delay >= *hudRefreshDelay_)
        return Fini::Result::handled();
    if (event.delay > 0.0f)
        hudRefreshDelay_ = event.delay;
    else
    {
        hudRefreshDelay_.reset();
        refreshHudExclusiveSection();
    }
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::LockControls& event)
{
    // A request that changes nothing posts nothing, so the HUD gets a lock and a release in turn
    // and not several of one kind.
    if (event.lock == model_.isInputLocked())
        return Fini::Result::handled();
    model_.setInputLocked(event.lock);
    postEvent(event.lock ? HudEvents::LockInput::lock() : HudEvents::LockInput::release());
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::StartHobRound& event)
{
    LoggerPrefix prefix("%s::react(StartHobRound)", className().c_str());
    Gamecore::LocationBase* location = location_;
    // With a caller the section name is looked up in the caller's own location, which need not be
    // the one being visited. If the caller cannot be resolved, no round is started.
    if (event.caller)
    {
        Gamecore::Sections::ExploreObject* caller = event.caller->resolve(model_);
        if (!caller)
            return Fini::Result::handled();
        location = &caller->getSection().getLocation();
    }
    Gamecore::Section* section = location ? location->getSection(event.section) : nullptr;
    if (!section)
    {
        ORB_LOG_ERROR("Can't find section '%s'", event.section.c_str());
        return Fini::Result::handled();
    }
    Gamecore::Sections::Explore* explore = section->getExplore();
    if (!explore)
    {
        ORB_LOG_ERROR("Section is not explore");
        return Fini::Result::handled();
    }
    Gamecore::Sections::ExploreHobLink* link = explore->getHobLink();
    if (!link)
    {
        ORB_LOG_ERROR("Can't find hob linkage");
        return Fini::Result::handled();
    }
    link->initHobRound(event.roundId, static_cast<std::uint32_t>(event.stage));
    // The round is set up in the model whether or not its section is open. Only the open section
    // has states on screen that must start over with it.
    if (section == currentSection_)
        postEvent(ExploreEvents::Reset());
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::NotifyHobObjectClicked&)
{
    postEvent(HudEvents::UpdateHob());
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::NotifyHobObjectFound& event)
{
    Gamecore::Sections::ExploreObject* object = event.object.resolve(model_);
    if (!object)
        return Fini::Result::handled();
    Gamecore::Sections::ExploreHobLink* hobLink = object->getSection().getHobLink();
    ORB_CHECK(hobLink);
    // A section without a round has no target to complete.
    if (!hobLink)
        return Fini::Result::handled();
    // A target can stand for several objects. With two of them, the first find leaves one unfound
    // and adds nothing; the second brings the count to zero, and the target's id is added.
    if (const Gamecore::Sections::ExploreHobLinkObject* target = hobLink->findTargetOfObject(*object);
        target && target->countUnfoundTargets() == 0)
        hobLink->addFoundId(target->getId());
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::RenderMainExplore&)
{
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::RenderFrontExplore&)
{
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const LocationEvents::RestartCrossfade&)
{
    crossfade_ = true;
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const GameplayEvents::InitHudSectionStates& event)
{
    initHudSectionStates(event.section);
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const GameEvents::Pause&)
{
    ORB_LOG_DEBUG("react(GameEvents::Pause)");
    for (int id : unnamedSfx_)
        root_.pauseSfx(id);
    for (const auto& [name, id] : namedSfx_)
        root_.pauseSfx(id);
    // Left unhandled, so that other states hear of the pause as well; Unpause does the same.
    return Fini::Result::unhandled();
}

Fini::Result LocationBase::react(const GameEvents::Unpause&)
{
    ORB_LOG_DEBUG("react(GameEvents::Unpause)");
    for (int id : unnamedSfx_)
        root_.resumeSfx(id);
    for (const auto& [name, id] : namedSfx_)
        root_.resumeSfx(id);
    return Fini::Result::unhandled();
}

void LocationBase::callScriptedPuzzle(const char* eventName)
{
    // Expects a scripted puzzle to be set; without one it reports the unexpected call and does
    // nothing.
    const std::optional<std::string>& path = model_.getScriptedPuzzleCallbackObject();
    if (!path)
    {
        ORB_NOENTRY();
        return;
    }
    Gamecore::Sections::ExploreObject* object = model_.getExploreObjectByPath(*path);
    if (!object)
    {
        ORB_LOG_ERROR("scripted puzzle callback object '%s' not found!", path->c_str());
        return;
    }
    // An object without a stable state gets no event; the call is logged and dropped, not held
    // back for later.
    Gamecore::Sections::ExploreObjectState* state = object->getCurrentStateIfStable();
    if (!state)
    {
        ORB_LOG_ERROR("scripted puzzle callback object '%s' has no current state", path->c_str());
        return;
    }
    // The script gets the path of the object's section and the name of the progress variable, so
    // it can act on both without knowing them beforehand.
    state->executeEvent(eventName, {object->getSectionPath(), model_.getScriptedPuzzleProgressVarName()});
}

Fini::Result LocationBase::react(const GameEvents::SkipMinigame&)
{
    callScriptedPuzzle("onSkipPuzzle");
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const GameEvents::HelpMinigame&)
{
    callScriptedPuzzle("onPuzzleHelpRequest");
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const GameEvents::FillSkipProgress&)
{
    // Without a scripted puzzle the event is not for the location and stays unhandled. The value 1
    // set below is the upper limit to which updateScriptedMinigames cuts the progress.
    if (!model_.getScriptedPuzzleCallbackObject())
        return Fini::Result::unhandled();
    model_.setVariable(model_.getScriptedPuzzleProgressVarName(), Gamecore::VariableVal(1.0f));
    return Fini::Result::handled();
}

Fini::Result LocationBase::react(const EventReset&)
{
    // Without a location there is nothing to enter again, and its name is needed below.
    if (!location_)
        return Fini::Result::handled();
    reloadOnExit_ = true;
    // Both parameter sets are told apart by type: enter reads the first, and the second hands
    // Initial the section in which the player was. They are stored before the transit, while
    // location_ can still be asked for its name. Crossfade is false, so the new visit starts with
    // a fade in.
    getFsm().setParameters(Parameters{location_->getName(), false});
    getFsm().setParameters(LocationStates::Initial::Parameters{model_.getCurrentSectionName()});
    return transit<Location>();
}
}
