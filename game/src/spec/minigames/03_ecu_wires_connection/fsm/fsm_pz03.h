#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/bolt.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/control_unit.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <array>
#include <memory>

class Lightning;
namespace Gamecore::Puzzles::ECUWiresConnection
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
inline constexpr const char* registryId = "ecu_wires_connection";

// Reactive texts.
extern const CrcString randomClick;
extern const CrcString pinTaken;
extern const CrcString wrongAction;
extern const CrcString wrongCombination;
extern const CrcString justSolved;

// The control unit: coloured pins carried onto the sides of cleats until
// every cleat holds its two colours; the lamps tell how each pin fits.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);

    // None without a scene to build it in.
    ControlUnit* unit() { return unit_.get(); }
    Gamecore::Puzzles::ECUWiresConnection::Model& model() const;
    // Pins where the model has them, the lamp sound for each lamp lit anew.
    void updateScene(bool jump);
    void showReactive(const CrcString& id);
    void playSound(const char* path);

private:
    std::unique_ptr<ControlUnit> unit_;
};

class Active;
class DragPin;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
};

// The pause after solving, with the win effect's two bolts flashing.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    struct Bolt
    {
        Lightning* node = nullptr;
        float baseX = 0.0f;
        BoltTimer timer;
    };

    SolvedIdle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);

    const std::array<Bolt, 2>& bolts() const { return bolts_; }

private:
    std::array<Bolt, 2> bolts_;
};
}
