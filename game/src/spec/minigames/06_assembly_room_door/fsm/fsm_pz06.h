#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/06_assembly_room_door/fsm/doors_controller.h"
#include "game/src/spec/minigames/06_assembly_room_door/fsm/pipe_slide.h"

#include "fini/event.h"
#include "fini/ex/state_impl.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class SceneObject2d;
namespace Gui
{
class GuiManager;
}
namespace Gamecore::Puzzles::AssemblyRoomDoor
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::AssemblyRoomDoor
{
// The door: its items and pipes in the section's scene, the doors' rules fed
// with clicks and frame times, a reset button drawn over the doors, hints
// that point at a matching pair, and a note when no pair is left.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>, private DoorsController::Listener
{
public:
    struct EventResetPuzzle : Fini::EventTyped<EventResetPuzzle>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Puzzle();
    ~Puzzle() override;

    Fini::Result react(const EventResetPuzzle& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::RenderFrontExplore& event);
    Fini::Result react(const FsmEvents::Update& event);

    DoorsController& getDoors() { return doorsController_; }
    // The pipes of both sides slide one frame on.
    void updatePipes(float dt);
    const std::vector<PipeSlide>& getLeftPipes() const { return leftPipeStates_; }
    const std::vector<PipeSlide>& getRightPipes() const { return rightPipeStates_; }
    Gui::GuiManager& getResetGui() const { return *resetGui_; }

private:
    void setupScene();
    void onResetButtonClicked();
    void onItemChanged(const DoorItem& item) override;
    void onSound(DoorsController::Sound sound) override;
    // The view key of the item whose normal or highlight view this is.
    std::optional<std::size_t> itemKeyOf(const SceneObject2d* object) const;

    Gamecore::Puzzles::AssemblyRoomDoor::Model* model_;
    DoorsController doorsController_;
    // The normal and the highlight view of every item, by its view key.
    std::vector<std::pair<SceneObject2d*, SceneObject2d*>> itemViews_;
    std::vector<PipeSlide> leftPipeStates_;
    std::vector<PipeSlide> rightPipeStates_;
    // The segments' objects, pipe after pipe, left side first.
    std::vector<SceneObject2d*> pipeObjects_;
    std::unique_ptr<Gui::GuiManager> resetGui_;
    bool noMatchesShown_ = false;
};

class Init;
class Active;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

// Waits for the doors to be empty; a skip clears what is left pair by pair.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    static void declare(Fini::StateDesc& desc);

    Active();

    Fini::Result react(const FsmEvents::Update& event);

private:
    void endPlayForSkip() override;
};

// The pipes slide open during the pause after solving.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    static void declare(Fini::StateDesc& desc);

    SolvedIdle();

    Fini::Result react(const FsmEvents::Update& event);
};

// A finished door leads on to the assembler's inset.
class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Solved();

    Fini::Result react(const EventContinue& event);
};
}
