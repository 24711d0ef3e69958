#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/26_pipes/fsm/pipes_animation.h"

#include "fini/ex/state_impl.h"

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Gamecore::Puzzles::Pipes
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::Pipes
{
namespace Const
{
// By switch group.
inline constexpr std::array<const char*, 6> sfxSwitch = {
    "/sound/sfx/minigames/pz26_pipes/sfx_valves_red",    "/sound/sfx/minigames/pz26_pipes/sfx_valves_green",
    "/sound/sfx/minigames/pz26_pipes/sfx_valves_purple", "/sound/sfx/minigames/pz26_pipes/sfx_valves_yellow",
    "/sound/sfx/minigames/pz26_pipes/sfx_valves_sky",    "/sound/sfx/minigames/pz26_pipes/sfx_valves_blue"};
// By pipe.
inline constexpr std::array<const char*, 3> sfxLoopedWaterFromPipe = {
    "/sound/sfx/minigames/pz26_pipes/sfx_water_loop_left", "/sound/sfx/minigames/pz26_pipes/sfx_water_loop_center",
    "/sound/sfx/minigames/pz26_pipes/sfx_water_loop_right"};
inline constexpr const char* sfxWin = "/sound/sfx/minigames/pz26_pipes/sfx_pipes_win";
}

// Valve switches turned a group at a time until no pipe pours. The switch
// nodes turn and the water fades after the model; each pouring pipe holds a
// looped water sound.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);

    Gamecore::Puzzles::Pipes::Model& model() const;
    PipesAnimation& animation() { return *animation_; }
    const std::vector<std::optional<int>>& getWaterSounds() const { return waterSounds_; }

    // The switch a scene object is, or none.
    std::optional<std::size_t> findSwitch(const SceneObject2d* object) const;
    // The group's sound, then the group turned; the switches and water that
    // changed start turning and fading toward their new state.
    void toggleSwitch(std::size_t switchIndex);
    // Every switch retargeted to its state, the water shown and emitting
    // where it pours, and each pipe's loop sound started or faded out.
    void refresh();

private:
    void setup();
    float switchAngle(std::size_t switchIndex) const;
    void playSwitchSound(std::size_t switchIndex);
    void refreshWaterSound(std::size_t pipeIndex, bool solved);
    void stopWaterSounds();
    std::recursive_mutex& viewLock() const;

    std::unique_ptr<PipesAnimation> animation_;
    std::vector<std::optional<int>> waterSounds_;
    // Groups and pipes beyond the sound tables are told once an entry.
    bool switchSoundMissingLogged_ = false;
    bool waterSoundMissingLogged_ = false;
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
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);

private:
    Puzzle& puzzle_;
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
