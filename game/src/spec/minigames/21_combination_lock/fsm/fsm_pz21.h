#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"

#include "engine/internals/engine/animation_set_man.h"
#include "fini/ex/state_impl.h"

#include <cstdint>
#include <optional>
#include <vector>

class SceneObject2d;

namespace Gamecore::Puzzles::CombinationLock
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::CombinationLock
{
// The lock's four drums, rolled by dragging up and down; each roll carries to
// the drums that follow. A released drum settles on its nearest digit. The
// clue shows once the player has found it; the lamp on the plate lights, and
// the bolt clicks back, as the lock opens.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    Puzzle();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    // Reached only when no state below answered: never meant to.
    Fini::Result react(const HudEvents::HintRequested& event);

    Gamecore::Puzzles::CombinationLock::Model& model() const;
    // Every drum shown at its number (fromModel: at its digit first), the
    // lamp lit while the lock is open.
    void updateRolls(bool fromModel);
    // Whether the disc's digit changed.
    bool setDiscNumber(std::uint32_t disc, float number);
    float getDiscNumber(std::uint32_t disc) const;
    void setGrabbed(std::uint32_t disc, bool grabbed);
    std::optional<std::uint32_t> findDiscAt(int x, int y) const;
    void showHintAt(std::uint32_t disc);
    void playSound(const char* path) const;

private:
    struct DiscView
    {
        SceneObject2d* node = nullptr;
        // 0 to 10 for one turn of the drum.
        float number_ = 0.0f;
        // Held by the drag, itself or as a follower of the dragged drum.
        bool grabbed = false;
    };

    // Throws when the clue, a drum or the lamp is missing; the drums found so
    // far stay.
    void setup();

    bool initialized_ = false;
    std::vector<DiscView> discs_;
    SceneObject2d* lamp_ = nullptr;
    bool hasClue_ = false;
    AnimationSetMan::SetPtr rollAnimation_;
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

private:
    // The drums shown on their final digits at once.
    Fini::Result afterSkip() override;
};

class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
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
