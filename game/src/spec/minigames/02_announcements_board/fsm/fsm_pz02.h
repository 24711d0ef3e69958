#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/02_announcements_board/fsm/board.h"

#include "fini/ex/state_impl.h"

#include <cstddef>
#include <memory>

namespace Gamecore::Puzzles::AnnouncementsBoard
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::AnnouncementsBoard
{
inline constexpr const char* registryId = "announcements_board";
// Shown when every paper is in place but no magnet is left.
extern const CrcString wrongCombination;

// The notice board: papers turned about their pins and held by magnets. The
// hint shows, for a moment, the faint copy of a paper at its final angle.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);

    // None without a scene to build it in.
    Board* board() { return board_.get(); }
    const Board* board() const { return board_.get(); }
    Gamecore::Puzzles::AnnouncementsBoard::Model& model() const;
    // Plays one of the game's reactive texts.
    void showReactive(const CrcString& id);
    int playSound(const char* name, bool looped = false);

private:
    // A paper off its final angle by more than the hint's margin, drawn at random.
    std::optional<std::size_t> findHintPaper() const;
    void updateHint(float dt);

    std::unique_ptr<Board> board_;
    float hintDelay_ = 0.0f;
    float hintTimeLeft_ = 0.0f;
    bool hintShown_ = false;
    std::size_t hintPaperIndex_ = 0;
};

class Active;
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

// The pause after solving, without a reward sound: it ends when the pause
// runs out or the player takes the free magnet; a pause of 0 waits for that.
class SolvedIdle : public Fini::State<Puzzle, SolvedIdle, 0>
{
public:
    struct EventFinish : Fini::EventTyped<EventFinish>
    {
    };

    SolvedIdle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop&) { return Fini::Result::handled(); }
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }
    Fini::Result react(const EventFinish& event);

private:
    void finish();

    Puzzle& puzzle_;
};
}
