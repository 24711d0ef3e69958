#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/07_shuffle/fsm/shuffle_play.h"

#include "fini/ex/state_impl.h"

#include <memory>
#include <optional>
#include <vector>

class SceneNode;
class SceneObject2d;
namespace Gamecore::Puzzles::Shuffle
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::Shuffle
{
// The shuffle's figures under "figures_root" in the section's scene, dragged
// cell by cell; a hint takes the largest obstacle off, a skip fades the
// figures over to the solution; "back_open" shows once the game is solved.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>,
               public HintVfxCallback,
               private ShufflePlay::Listener
{
public:
    static void declare(Fini::StateDesc& desc);

    Puzzle();
    ~Puzzle() override;

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    void onHintVfxFlyFinished(std::int32_t hintId) override;
    // The shown figure under the point, when the mouse may take one now.
    std::optional<std::int32_t> takeableFigureAt(float x, float y) const;

    // Null when the section holds no model of this game.
    ShufflePlay* getPlay() const { return play_.get(); }
    SceneNode* getBackOpen() const { return backOpen_; }
    const std::vector<SceneObject2d*>& getFigureObjects() const { return figureObjects_; }
    SceneObject2d* getParticleNode() const { return particleNode_; }

private:
    void buildScene();
    void showViews();
    int playSound(ShufflePlay::Sound sound) override;
    bool isSoundPlaying(int id) const override;
    void onBlocked() override;

    Gamecore::Puzzles::Shuffle::Model* model_;
    std::unique_ptr<ShufflePlay> play_;
    std::vector<SceneObject2d*> figureObjects_;
    SceneNode* backOpen_ = nullptr;
    SceneObject2d* particleNode_ = nullptr;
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

class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    static void declare(Fini::StateDesc& desc);

    Active();

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);

private:
    void endPlayForSkip() override;
};

// The light of "back_open" stops a moment after the win.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    static void declare(Fini::StateDesc& desc);

    SolvedIdle();

    Fini::Result react(const FsmEvents::Update& event);

private:
    float timer_ = 0.1f;
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    Solved() = default;
};
}
