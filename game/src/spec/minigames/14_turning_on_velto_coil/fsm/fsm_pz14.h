#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/14_turning_on_velto_coil/fsm/coil_board.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <memory>

namespace Gamecore::Puzzles::TurningOnVeltoCoil
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::TurningOnVeltoCoil
{
inline constexpr const char* registryId = "turning_on_velto_coil";

// Reactive texts of a refused plug.
extern const CrcString tryConnectToSelf;
extern const CrcString tryConnectToUsed;

// The coil: plugs carried from contact to contact until power reaches every
// contact that takes none. The hint points at a contact and then along the
// link it still lacks.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>, public HintVfxCallback
{
public:
    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    void onHintVfxFlyFinished(std::int32_t hintId) override;

    // None without a scene to build it in.
    CoilBoard* board() { return board_.get(); }
    Gamecore::Puzzles::TurningOnVeltoCoil::Model& model() const;
    // Whether some wire's plug sits in that contact.
    bool isContactUsedByWire(std::size_t contactIndex) const;
    void showReactive(const CrcString& id);
    void playSound(const char* path);

private:
    std::unique_ptr<CoilBoard> board_;
};

class Active;
class Idle;
class WireDragging;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

// The play; a skip links every wire to its skip contact and moves its plug there.
class Active : public Fini::State<Puzzle, Active, 0>
{
public:
    Active();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameEvents::SkipMinigame& event);

private:
    Puzzle& puzzle_;
};

class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);

private:
    Puzzle& puzzle_;
};

// A plug carried at the offset it was taken at, until a release puts it
// into a contact, refuses it or lets it go.
class WireDragging : public Fini::State<Active, WireDragging, 0>
{
public:
    struct Parameters
    {
        std::uint32_t wireIndex = 0;
    };

    WireDragging();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);

private:
    void dragTo(int x, int y);
    Fini::Result drop(bool force);
    Fini::Result snapBack();

    Puzzle& puzzle_;
    std::size_t wireIndex_;
    Vector3 grabPosition_;
    float grabOffsetX_ = 0.0f;
    float grabOffsetY_ = 0.0f;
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
