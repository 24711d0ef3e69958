#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/27_electric_pole/fsm/pole_view.h"

#include "fini/ex/state_impl.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Gamecore::Puzzles::ElectricPole
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::ElectricPole
{
// The pole top: wires rehung point by point from pin to pin. A wire that would
// cross another or pass a pin sparks and the point stays in the hand; the
// hint traces a connector's pins of the solution.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    static constexpr const char* takeSound = "sound/sfx/minigames/pz27_electric_pole/sfx_pole_top_wire_take";
    static constexpr const char* connectedSound = "sound/sfx/minigames/pz27_electric_pole/sfx_pole_top_wire_connected";
    static constexpr const char* leaveSound = "sound/sfx/minigames/pz27_electric_pole/sfx_pole_top_wire_leave";
    static constexpr const char* sparkSound = "sound/sfx/minigames/pz27_electric_pole/sfx_pole_top_spark";
    static constexpr const char* winSound = "/sound/sfx/minigames/pz27_electric_pole/sfx_pole_top_win";
    static constexpr const char* sparkParticles = "/minigames/pz27_electric_pole/resources/sparks.pset";

    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    // The held point follows the cursor, then the input goes on as in every mini-game.
    Fini::Result react(const LocationEvents::MouseEvent& event);

    Gamecore::Puzzles::ElectricPole::Model& model() const;
    // None without a scene, or when the scene lacks the pole's nodes.
    PoleView* view() const { return view_.get(); }
    bool isInitialised() const { return initialised_; }

    // Places every point and wire from the model and the held point.
    void updateScene();
    const std::optional<PointRef>& dragged() const { return dragged_; }
    void setDragged(const std::optional<PointRef>& dragged) { dragged_ = dragged; }
    // The pole's 2D object at a point of the screen, or none.
    SceneObject2d* objectAt(int x, int y) const;

    void playSound(const char* path);
    // The spark's sound, and its particles at the position when they load.
    void spark(const Vector2& position);
    // Once: the win loop plays until the puzzle is left.
    void startWinSound();

private:
    void setup();

    std::unique_ptr<PoleView> view_;
    bool initialised_ = false;
    std::optional<PointRef> dragged_;
    std::optional<int> winSound_;
};

class Active;
class Idle;
class Hint;
class Move;
class SolvedIdle;
class Solved;

// Every drop, cancel and finished hint comes back here: the scene is
// redrawn from the model before the game goes on.
class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();

protected:
    Fini::Result route(const Gamecore::PuzzleModel& model) override;
};

class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();
};

// Nothing held: a click on a pin with a point or on a point node takes it up,
// one point at a time.
class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const HudEvents::HintRequested& event);

private:
    // The point a click on the object takes up.
    std::optional<PointRef> pointAt(const SceneObject2d* object) const;

    Puzzle& puzzle_;
};

// The hint's flights: to the connector's first pin of the solution, then on
// from pin to pin; back to Init after the last.
class Hint : public Fini::State<Active, Hint, 0>, public HintVfxCallback
{
public:
    struct Parameters
    {
        std::uint32_t connector = 0;
    };
    struct EventGotoInit : Fini::EventTyped<EventGotoInit>
    {
    };

    Hint();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventGotoInit& event);
    void onHintVfxFlyFinished(std::int32_t hintId) override;

private:
    // Pins still to be flown to.
    std::vector<Vector2> path_;
};

// A point in the hand: a left release on a pin hangs it there when the new
// wires neither spark nor break the rules; a right press puts it back.
class Move : public Fini::State<Active, Move, 0>
{
public:
    struct Parameters
    {
        std::uint32_t connector = 0;
        std::uint32_t point = 0;
    };

    Move();
    ~Move() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

private:
    Fini::Result drop(int x, int y);
    Fini::Result cancel();

    Puzzle& puzzle_;
    PointRef held_;
    std::vector<Vector2> sparks_;
};

// The win loop plays from here on; the scene is redrawn once the model finishes.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();

protected:
    void afterFinish() override;
};

// Entered at once for a finished puzzle: the win loop starts here then.
class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    Solved();
};
}
