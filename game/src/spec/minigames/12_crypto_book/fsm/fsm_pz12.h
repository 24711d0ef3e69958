#pragma once

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/cursor_clip.h"
#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <optional>

class RenderWnd;
namespace Gamecore::Puzzles::CryptoBook
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::CryptoBook
{
// A stencil laid over a coded page: clicked, it follows the cursor, which is
// held so that the stencil stays on the screen; clicked again, it is put down
// and snaps onto its place when near enough. The hint flies to the stencil,
// then from there to its place.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>, public HintVfxCallback
{
public:
    Puzzle();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::HintRequested& event);
    void onHintVfxFlyFinished(std::int32_t hintId) override;

    Gamecore::Puzzles::CryptoBook::Model& model() const;
    // None when the scene has no "stencil".
    SceneObject2d* stencil() const { return stencilNode_; }
    // The stencil where the model has it, at whole units.
    void placeStencilFromModel();
    void placeStencilAt(int x, int y);

    RenderWnd& window() const;
    // The top of the HUD's full-screen exit rectangle.
    int exitTop() const;

private:
    void setup();

    SceneObject2d* stencilNode_ = nullptr;
    // Where the first flight went: the second starts there.
    std::optional<Vector2> hintStart_;
};

class Active;
class Move;
class SolvedIdle;
class Solved;

// Goes on by the solved test alone: a finished puzzle entered again passes
// through the solved pause, which ends at once without finishing it again.
class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

// The stencil lies on the page: a click on it takes it up.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);

private:
    Puzzle& puzzle_;
};

// The stencil in the hand, where it was grabbed; the next left release puts it down.
class Move : public Fini::State<Puzzle, Move, 0>
{
public:
    struct Parameters
    {
        // Where the stencil was clicked.
        Vector2 clickPos;
    };

    Move();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }
    Fini::Result react(const GameEvents::SkipMinigame& event);

    const Rect& getClipRect() const { return clipRect_; }

private:
    Puzzle& puzzle_;
    Vector2 grabOffset_;
    Rect clipRect_;
    CursorClip clip_;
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
