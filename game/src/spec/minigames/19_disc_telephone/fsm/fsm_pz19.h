#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"

#include "fini/ex/state_impl.h"

#include <cstdint>
#include <optional>
#include <vector>

class SceneObject2d;
class SceneText;
namespace Gamecore::Puzzles::DiscTelephone
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::DiscTelephone
{
inline constexpr const char* registryId = "disc_telephone";

// The rotary telephone: a finger hole is dragged round to its stop and let
// go, the disc runs back and the hole's letter shows; the hook hangs up.
// The dial tone plays while the puzzle is open.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    Puzzle();
    ~Puzzle() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::HintRequested& event);

    Gamecore::Puzzles::DiscTelephone::Model& model() const;

    // The slot whose mask is hit there, the lowest first; none elsewhere.
    std::optional<std::uint32_t> findSlotAt(int x, int y) const;
    bool isHookAt(int x, int y) const;
    // The disc turned by a radians from rest about its centre.
    void setDiscAngle(float angle);
    Vector2 getDiscCentre() const;
    void updateText();
    // The hook pressed down, or back up.
    void showHook(bool pressed);

    int playSound(const char* path, bool looped = false) const;
    void stopSound(int id) const;

private:
    void setup();
    void showHint(const SceneObject2d& target);

    // One per slot, null where the scene lacks the slot's mask.
    std::vector<SceneObject2d*> slotMasks_;
    SceneObject2d* disc_ = nullptr;
    SceneText* textObj_ = nullptr;
    SceneObject2d* holderUp_ = nullptr;
    SceneObject2d* holderDown_ = nullptr;
    int signalLoopSfx_ = 0;
};

class Active;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

// Waits for a press on a finger hole or on the hook.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);

private:
    Puzzle& puzzle_;
    bool holderPressed_ = false;
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
};
}
