#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/01_spare_parts_box/fsm/fsm_pz01_pair.h"

#include "fini/ex/state_impl.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Gamecore::Puzzles::SparePartsBox
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::SparePartsBox
{
// The spare-parts box: the player picks the two parts of a pair one after
// the other, and a completed pair fades away. A part that lies under a part
// of an open pair is blocked: it shakes, raises dust and stays. The pairs are
// completed from the last one down; the box then moves on to its inset.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const FsmEvents::Update& event);

    Gamecore::Puzzles::SparePartsBox::Model& getBox() const;
    // The pair of that configuration index, or none: its looks are not in
    // the scene, or no such pair is configured.
    Pair* pairAt(std::int32_t index) const;
    // The built pairs, last first, as clicks and the cursor try them.
    template <class F>
    void forEachPairFromLast(F&& visit) const
    {
        for (auto pair = pairs_.rbegin(); pair != pairs_.rend(); ++pair)
            if (*pair && !visit(**pair))
                return;
    }
    void clearOpenChoices() const;
    // A screen point of the part, for the HUD.
    Vector2 screenPosition(const SceneNode& node) const;
    std::recursive_mutex& viewLock() const;

private:
    void setup();

    // By configuration index; a pair whose looks were not found stays empty.
    std::vector<std::unique_ptr<Pair>> pairs_;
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
    Active();
    ~Active() override;

    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const HudEvents::HintRequested& event);

private:
    void endPlayForSkip() override;
    // The click's steps on the pair that took it; true when it completed the pair.
    bool takeClick(Pair& pair, Pair::Side side, bool& blocked);
    bool isBlocked(const Pair& pair, Pair::Side side) const;
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    Solved();

    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const EventContinue& event);
};
}
