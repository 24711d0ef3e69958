#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17_tune.h"

#include "fini/event.h"
#include "fini/ex/state_impl.h"

#include <optional>
#include <vector>

class SceneObject2d;
namespace Gamecore::Puzzles::MusicBox
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::MusicBox
{
inline constexpr const char* registryId = "music_box";

// The coin-operated box: the coin into the slot, the box plays its tune on
// its twelve keys, and the player plays it back; a wrong note throws the
// coin out again. Solved, the game goes on to the open box.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    struct Key
    {
        SceneObject2d* down = nullptr;
        SceneObject2d* up = nullptr;
        SceneObject2d* mask = nullptr;
    };

    Puzzle();

    Gamecore::Puzzles::MusicBox::Model& model() const;

    // The key whose mask is hit there, the lowest first.
    std::optional<unsigned> findKeyAt(int x, int y) const;
    // That key down, every other up; none: all up.
    void showKeys(std::optional<unsigned> key);
    void setCoinVisible(bool visible);
    void playNote(unsigned key) const;
    void playSound(const char* path) const;
    // Flies the hint to the object; false without it.
    bool showHint(const SceneObject2d* object);

    SceneObject2d* getCoinDownMask() const { return coinDownMask_; }
    SceneObject2d* getCoinSlot() const { return coinSlot_; }
    SceneObject2d* getCoinAnimation() const { return coinAnimation_; }
    const Key* getKey(unsigned key) const { return key < keys_.size() ? &keys_[key] : nullptr; }

private:
    void setup();

    std::vector<Key> keys_;
    SceneObject2d* coinDown_ = nullptr;
    SceneObject2d* coinDownMask_ = nullptr;
    SceneObject2d* coinSlot_ = nullptr;
    SceneObject2d* coinAnimation_ = nullptr;
};

class Active;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

// The play; the coin's place and the notes played start afresh on every entry.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();

    Gamecore::Puzzles::MusicBox::PlayedNotes& notes() { return playedNotes_; }

private:
    Gamecore::Puzzles::MusicBox::PlayedNotes playedNotes_;
};

// The coin lies on the table.
class NoCoin : public Fini::DefaultState<Active, NoCoin, 0>
{
public:
    NoCoin();
    ~NoCoin() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const HudEvents::HintRequested& event);

private:
    Puzzle& puzzle_;
};

// The coin is held on the cursor.
class WithCoin : public Fini::State<Active, WithCoin, 0>
{
public:
    WithCoin();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

private:
    Puzzle& puzzle_;
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
};

// Goes on to the section named after the puzzle's own with "_explore".
class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    struct EventGotoExplore : Fini::EventTyped<EventGotoExplore>
    {
    };

    Solved();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventGotoExplore& event);
};
}
