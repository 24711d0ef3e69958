#pragma once

#include "game/src/gamecore/explore_object_handle.h"

#include "fini/event.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class FsmTransiter;

// The events of the game in progress: pause, cutscenes, the reset chain that
// replaces the model, and the requests of object scripts. A request names its
// object by a handle: a reload or a reset may come before it is applied.
namespace GameEvents
{
struct Pause : Fini::EventTyped<Pause>
{
    explicit Pause(bool menu = false) : menu(menu) {}
    // The pause comes from the menu.
    bool menu;
};

struct Unpause : Fini::EventTyped<Unpause>
{
    explicit Unpause(bool menu = false) : menu(menu) {}
    bool menu;
};

struct CutsceneStarted : Fini::EventTyped<CutsceneStarted>
{
};

struct CutsceneFinished : Fini::EventTyped<CutsceneFinished>
{
};

// The message boxes wait in the model's message queue.
struct ShowIngameDialog : Fini::EventTyped<ShowIngameDialog>
{
};

// Processed at once; an open in-game dialog sets the answer.
struct IsIngameDialogOpen : Fini::EventTyped<IsIngameDialogOpen>
{
    explicit IsIngameDialogOpen(bool* answer) : answer(answer) {}
    bool* answer;
};

struct SkipMinigame : Fini::EventTyped<SkipMinigame>
{
};

struct HelpMinigame : Fini::EventTyped<HelpMinigame>
{
};

struct FillSkipProgress : Fini::EventTyped<FillSkipProgress>
{
};

struct ReinitMinigame : Fini::EventTyped<ReinitMinigame>
{
};

// The loading screen handed over to the location.
struct LoadingFinished : Fini::EventTyped<LoadingFinished>
{
};

// Processed at once before the program ends: location loading stops for good.
struct PrepareForExit : Fini::EventTyped<PrepareForExit>
{
};

// The reset chain, one step a dispatch: gameplay shuts down, the model is
// replaced, the loading screen follows.
struct GameResetChain_0_ShutdownGameplay : Fini::EventTyped<GameResetChain_0_ShutdownGameplay>
{
    GameResetChain_0_ShutdownGameplay(std::string rootPath, std::int32_t newGame)
        : rootPath(std::move(rootPath)), newGame(newGame)
    {
    }
    std::string rootPath;
    // Non-zero: a new game, the saved one is discarded.
    std::int32_t newGame;
};

struct GameResetChain_1_ResetModel : Fini::EventTyped<GameResetChain_1_ResetModel>
{
    GameResetChain_1_ResetModel(std::string rootPath, std::int32_t newGame)
        : rootPath(std::move(rootPath)), newGame(newGame)
    {
    }
    std::string rootPath;
    std::int32_t newGame;
};

struct GameResetChain_2_AfterReset : Fini::EventTyped<GameResetChain_2_AfterReset>
{
};

struct GotoObjectState : Fini::EventTyped<GotoObjectState>
{
    GotoObjectState(Gamecore::Sections::ExploreObjectHandle object, std::string state, bool force)
        : object(std::move(object)), state(std::move(state)), force(force)
    {
    }
    Gamecore::Sections::ExploreObjectHandle object;
    std::string state;
    // Set by forceGotoState: a running transfer does not stop it.
    bool force;
};

struct StartObjectTimer : Fini::EventTyped<StartObjectTimer>
{
    StartObjectTimer(std::string scriptName, Gamecore::Sections::ExploreObjectHandle object, std::string timer,
                     float seconds)
        : scriptName(std::move(scriptName)), object(std::move(object)), timer(std::move(timer)), seconds(seconds)
    {
    }
    // The posting script, named when the object refuses the timer.
    std::string scriptName;
    Gamecore::Sections::ExploreObjectHandle object;
    std::string timer;
    float seconds;
};

struct DiscardObjectTimer : Fini::EventTyped<DiscardObjectTimer>
{
    DiscardObjectTimer(Gamecore::Sections::ExploreObjectHandle object, std::string timer)
        : object(std::move(object)), timer(std::move(timer))
    {
    }
    Gamecore::Sections::ExploreObjectHandle object;
    std::string timer;
};

struct DiscardAllObjectTimers : Fini::EventTyped<DiscardAllObjectTimers>
{
    explicit DiscardAllObjectTimers(Gamecore::Sections::ExploreObjectHandle object) : object(std::move(object)) {}
    Gamecore::Sections::ExploreObjectHandle object;
};

struct SetObjectCursor : Fini::EventTyped<SetObjectCursor>
{
    SetObjectCursor(Gamecore::Sections::ExploreObjectHandle object, std::optional<std::string> cursor)
        : object(std::move(object)), cursor(std::move(cursor))
    {
    }
    Gamecore::Sections::ExploreObjectHandle object;
    // None clears the override.
    std::optional<std::string> cursor;
};

struct SetObjectTooltip : Fini::EventTyped<SetObjectTooltip>
{
    SetObjectTooltip(Gamecore::Sections::ExploreObjectHandle object, std::optional<std::string> tooltip)
        : object(std::move(object)), tooltip(std::move(tooltip))
    {
    }
    Gamecore::Sections::ExploreObjectHandle object;
    // A text id; none clears the tooltip.
    std::optional<std::string> tooltip;
};

struct StartCutscene : Fini::EventTyped<StartCutscene>
{
    explicit StartCutscene(std::string name) : name(std::move(name)) {}
    std::string name;
};

// The story has ended.
struct EndGame : Fini::EventTyped<EndGame>
{
};

// Opens the screen that names a new profile.
struct CreateProfile : Fini::EventTyped<CreateProfile>
{
    CreateProfile(bool cancelAllowed, std::shared_ptr<FsmTransiter> closeTransiter)
        : cancelAllowed(cancelAllowed), closeTransiter_(std::move(closeTransiter))
    {
    }
    bool cancelAllowed;
    // Taken when the player cancels.
    std::shared_ptr<FsmTransiter> closeTransiter_;
};
}
