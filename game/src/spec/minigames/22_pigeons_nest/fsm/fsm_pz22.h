#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"

#include "engine/internals/engine/animation_set_man.h"
#include "fini/ex/state_impl.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace Gamecore::Puzzles::PigeonsNest
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::PigeonsNest
{
inline constexpr const char* registryId = "pigeons_nest";

// The nest: a click on the branch to take next moves it away, a click on
// another remaining branch shakes it; under the last one lies the post stamp.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    Puzzle();

    Gamecore::Puzzles::PigeonsNest::Model& model() const;

    // The remaining branch that object draws, the highest such first; none
    // for an object of a removed branch or of none.
    std::optional<std::size_t> findBranch(const SceneObject2d* object) const;
    // Shows the model: every removed branch plays its move from where it
    // stands (instant: at its end), the stamp shows until it is taken.
    void refreshScene(bool instant);
    // Every object of the branch shakes from the start.
    void shakeBranch(std::size_t branch);
    // Null when the scene has no stamp: only a skip then ends the game.
    SceneObject2d* getStampNode() const { return stampNode_; }
    const std::vector<std::vector<SceneObject2d*>>& getBranchNodes() const { return branchNodes_; }

    void playSound(const char* path) const;

private:
    void setup();
    void setupBranches(SceneNode& root);

    // The objects of each branch in branch order; branches setup did not
    // reach have none.
    std::vector<std::vector<SceneObject2d*>> branchNodes_;
    AnimationSetMan::SetPtr shake_;
    // The k-th branch moves away by the k-th set.
    std::vector<AnimationSetMan::SetPtr> moves_;
    SceneObject2d* stampNode_ = nullptr;
};

class Active;
class Idle;
class Stamp;
class SolvedIdle;
class Solved;

// A finished game rests at once, even when the stamp (not saved) no longer
// makes it solved; with every branch gone the stamp waits.
class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();

private:
    Fini::Result route(const Gamecore::PuzzleModel& model) override;
};

// The play; a skip shows every branch moving away and the stamp gone.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();

private:
    Fini::Result afterSkip() override;
};

class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const HudEvents::HintRequested& event);

private:
    Puzzle& puzzle_;
};

// Every branch is gone: the stamp waits to be taken.
class Stamp : public Fini::State<Active, Stamp, 0>
{
public:
    Stamp();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const HudEvents::HintRequested& event);

private:
    Puzzle& puzzle_;
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();

private:
    void afterFinish() override;
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
};
}
