#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/script_sfx_owner.h"
#include "game/src/gamecore/location_reload_callback.h"

#include "fini/ex/abstract_state.h"
#include "engine/externals/rs/group.h"
#include "engine/externals/rs/thread_groups_scope.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FsmTransiter;
namespace Gamecore
{
class LocationBase;
class Model;
class Section;
}

namespace FsmStates
{
class GameBase;
class RootBase;

// The shared part of the location state: one object per visit of a location.
// Entering builds it, leaving destroys it; another location, or the same one
// read again, is a transition of the state into itself. It holds the visit's
// resource group, routes events to its ten regions and reacts to what no
// region handled. The product's location state completes it.
//
// Regions: 0 main explore view, 1 the section shown over it, 2 inset frame,
// 3 section transit, 4 render, 5 bubbles, 6 item selector, 7 in-game
// dialogs, 8 fade, 9 cheats.
class LocationBase : public Fini::Ex::AbstractState<LocationBase>,
                     public Gamecore::LocationReloadCallback,
                     public ScriptSfxOwner
{
public:
    struct Parameters
    {
        std::string locationName;
        // Entered by a cross-fade from the previous location; otherwise it fades in.
        bool crossfade = false;
    };

    // Reads the location again: the state is left and entered anew at the same section.
    struct EventReset : Fini::EventTyped<EventReset>
    {
    };

    // A point of the logical screen in the current section's coordinates.
    struct SectionPoint
    {
        int x = 0;
        int y = 0;
        bool inside = false;
    };

    static constexpr unsigned regionCount = 10;
    enum Region : unsigned
    {
        MainExploreRegion = 0,
        SectionRegion = 1,
        InsetRegion = 2,
        TransitRegion = 3,
        RenderRegion = 4,
        BubblesRegion = 5,
        ItemSelectorRegion = 6,
        IngameDialogRegion = 7,
        FadeRegion = 8,
        CheatsRegion = 9,
    };
    // After this long in a location the others start loading in the background.
    static constexpr float loadLocationsDelay = 2.0f;

    static void declare(Fini::StateDesc& desc);

    ~LocationBase() override;

    // A file of the location changed.
    void onLocationReload() override;

    RootBase& getRoot() const { return root_; }
    GameBase& getGame() const { return game_; }
    Gamecore::Model& getModel() const { return model_; }
    // None when the location could not be found.
    Gamecore::LocationBase* getLocation() const { return location_; }
    const FsmConfig::Locations& getLocationsConfig() const { return locationsConfig_; }
    Gamecore::Section* getCurrentSection() const { return currentSection_; }
    Gamecore::Section* getPreviousSection() const { return previousSection_; }
    bool isCrossfade() const { return crossfade_; }
    // Written by the transit states.
    bool isTransitActive() const { return transitActive_; }
    void setTransitActive(bool active) { transitActive_ = active; }
    bool isGotoLocationQueued() const { return queuedGotoLocation_.has_value(); }

    // Shows the named section in region 1; requester is the state below this
    // one that received the request, whose machine transits.
    Fini::Result gotoSection(const std::string& name, Fini::StateBase& requester, bool noScripts, bool immediate);
    // The transition of region 1 into the state that shows section.
    std::unique_ptr<FsmTransiter> createTransiterToSection(Gamecore::Section& section);
    // Leaves this location for the event's, entered by a cross-fade.
    Fini::Result gotoLocationImpl(const LocationEvents::GotoLocation& event);
    // Sets the HUD's sections up for section (none: the current one).
    void initHudSectionStates(Gamecore::Section* section);
    // Grows the skip progress of a scripted puzzle.
    void updateScriptedMinigames(float dt);

    // Effects the location's scripts started; they pause with the game.
    void onPlayUnnamedSfx(int id) override;
    void onPlayNamedSfx(const std::string& name, int id) override;
    std::optional<int> findNamedSfx(const std::string& name) const override;

    // Opens the one exclusive HUD panel that fits what the player sees.
    void refreshHudExclusiveSection();
    SectionPoint toSectionPoint(int x, int y) const;

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::DragAndDrop& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const LocationEvents::DragAndDrop& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::UpdateCursorTooltip& event);
    Fini::Result react(const LocationEvents::GotoSection& event);
    Fini::Result react(const LocationEvents::ApplyTransit& event);
    Fini::Result react(const LocationEvents::ExitCurrentSection& event);
    Fini::Result react(const LocationEvents::GotoLocation& event);
    Fini::Result react(const LocationEvents::RefreshHudExclusiveSection& event);
    Fini::Result react(const LocationEvents::LockControls& event);
    Fini::Result react(const LocationEvents::StartHobRound& event);
    Fini::Result react(const LocationEvents::NotifyHobObjectClicked& event);
    Fini::Result react(const LocationEvents::NotifyHobObjectFound& event);
    Fini::Result react(const LocationEvents::FadeOutFinished& event);
    Fini::Result react(const LocationEvents::RenderMainExplore& event);
    Fini::Result react(const LocationEvents::RenderFrontExplore& event);
    Fini::Result react(const LocationEvents::RestartCrossfade& event);
    Fini::Result react(const GameplayEvents::InitHudSectionStates& event);
    Fini::Result react(const GameEvents::Pause& event);
    Fini::Result react(const GameEvents::Unpause& event);
    Fini::Result react(const GameEvents::SkipMinigame& event);
    Fini::Result react(const GameEvents::HelpMinigame& event);
    Fini::Result react(const GameEvents::FillSkipProgress& event);
    Fini::Result react(const EventReset& event);

protected:
    // Enters the location named by the machine's Parameters.
    LocationBase();

    // The product posts its own HUD events for the section entered.
    virtual void onInitHudSectionStates(Gamecore::Section* /*section*/) {}

    // The most derived class's name, for log lines.
    std::string className() const;

private:
    std::optional<unsigned> routeUpdate(unsigned i);
    std::optional<unsigned> routeRender(unsigned i);
    std::optional<unsigned> routeRenderToTexture(unsigned i);
    std::optional<unsigned> routeInput(unsigned i, const Fini::Event& event);
    std::optional<unsigned> routeChange(unsigned i, const Fini::Event& event);

    void enter();
    // Shows the damaged-files message for a mini-game whose configuration did
    // not load and stays where the player is, or, entering the location at
    // it, goes to the section it was entered from.
    Fini::Result refuseDamagedMinigame(const Gamecore::Section& section, Fini::StateBase& requester, bool noScripts,
                                       bool immediate);
    // Runs a section's script through the game's script context.
    void runScript(const std::string& script) const;
    // Runs the scripted puzzle object's Lua event with its two arguments.
    void callScriptedPuzzle(const char* eventName);
    // Input goes nowhere without a section, during a queued location change or while locked.
    bool isInputBlocked() const;
    void hideExclusiveHudSections();

    RootBase& root_;
    GameBase& game_;
    Gamecore::Model& model_;
    Gamecore::LocationBase* location_ = nullptr;
    const FsmConfig::Locations& locationsConfig_;
    std::vector<int> unnamedSfx_;
    std::map<std::string, int> namedSfx_;
    bool transitActive_ = false;
    Gamecore::Section* currentSection_ = nullptr;
    Gamecore::Section* previousSection_ = nullptr;
    bool reloadOnExit_ = false;
    bool crossfade_ = false;
    std::optional<LocationEvents::GotoLocation> queuedGotoLocation_;
    std::optional<float> hudRefreshDelay_;
    std::optional<Rs::Group> resGroup_;
    std::unique_ptr<Rs::ThreadGroupsScope> threadGroupsScope_;
    std::optional<float> loadLocationsDelay_;
    // This frame's drawing starts at the fade, which hides what comes before.
    bool renderFromFade_ = false;
};
}
