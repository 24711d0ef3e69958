#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18_config.h"

#include "engine/internals/engine/animation_set_man.h"
#include "fini/ex/state_impl.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <cstdint>
#include <vector>

class SceneNode;
class SceneObject2d;

namespace Gamecore::Puzzles::SimpleSafe
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::SimpleSafe
{
using Gamecore::Puzzles::SimpleSafe::RotationDir;

// The safe: its handle turned by circling the cursor round it, position by
// position, through the combination's steps, with a lamp lit per step done.
// The hint shows an arrow for the next direction and flies to where the
// handle's zero point must stop.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    Puzzle();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);

    Gamecore::Puzzles::SimpleSafe::Model& model() const;
    // None without a "handle" in the scene.
    SceneObject2d* handle() const { return handle_; }
    void setHandleRotation(std::uint32_t position);
    // The handle at the model's position, the lamps of the steps done lit.
    void refreshView();
    // Judges a turn that ended at position: the next step done, or the
    // combination started over.
    void commitTurn(RotationDir dir, std::uint32_t position);
    void playSound(const char* path) const;

private:
    void setup();
    void updateHintFade(float dt);

    SceneObject2d* handle_ = nullptr;
    // By step; null where the scene has no lamp.
    std::vector<SceneNode*> stepNodes_;
    AnimationSetMan::SetPtr stepAnim_;
    SceneObject2d* hintArrowCw_ = nullptr;
    SceneObject2d* hintArrowCcw_ = nullptr;
    ValueChanger<Vector1> hintAlpha_;
    bool hintShowing_ = false;
    float hintTimeLeft_ = 0.0f;
    SceneObject2d* hintArrow_ = nullptr;
};

class Active;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();
};

class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);

private:
    bool overHandle(int x, int y) const;

    Puzzle& puzzle_;
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();

private:
    // Finished, every lamp is lit.
    void afterFinish() override;
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
};
}
