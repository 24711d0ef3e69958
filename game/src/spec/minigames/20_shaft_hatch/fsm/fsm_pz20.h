#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <optional>
#include <vector>

class SceneNode;
class SceneObject2d;

namespace Gamecore::Puzzles::ShaftHatch
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::ShaftHatch
{
// The hatch: discs 1 to 3 are turned by circling the cursor round them, and
// each turn carries to the discs that follow. The glows show from disc 0 up
// how many discs in a row stand in place. The hint flies to the disc to turn
// and sweeps an arc as far as it must go.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>, public HintVfxCallback
{
public:
    Puzzle();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    void onHintVfxFlyFinished(std::int32_t hintId) override;

    Gamecore::Puzzles::ShaftHatch::Model& model() const;
    // Every disc's picture turned by its angle.
    void updateDiscs();
    // Discs 1 to 3 only: disc 0 cannot be grabbed.
    std::optional<std::uint32_t> findDisc(const SceneObject2d* object) const;
    bool isFixedDisc(const SceneObject2d* object) const;
    Vector2 getDiscCenter(std::uint32_t disc) const;
    // Once the hinted disc comes into place, the hint's effects go.
    void hideHintOnceInPlace();
    void playSound(const char* path) const;

private:
    struct DiscView
    {
        SceneObject2d* disc = nullptr;
        // Its 2D children are the glow's pictures.
        SceneNode* glow = nullptr;
    };

    struct HintArc
    {
        Vector2 centre;
        float radius = 0.0f;
        float targetAngle = 0.0f;
    };

    // Throws when a disc or its glow is missing; the views found so far stay.
    void setup();
    void showGlows();

    bool initialized_ = false;
    std::vector<DiscView> discs_;
    // One per disc view: 0 dark, 1 fully lit.
    std::vector<ValueChanger<Vector1>> glows_;
    std::optional<HintArc> activeHint_;
    std::optional<std::uint32_t> hintedDisc_;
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

    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop& event);

private:
    Puzzle& puzzle_;
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();

private:
    // The discs shown where finishing put them.
    void afterFinish() override;
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
};
}
