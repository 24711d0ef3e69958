#pragma once

#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/solved_timeline.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/interp/value_changer.h"

#include <memory>
#include <optional>

class SoundInst;

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
// The opened lock: lightnings flash with their looped sound, the lock's tube
// moves, and the lock-pick slides to the last slot and then out of the
// picture while the pause after solving runs out. Mouse events go on to the
// puzzle, as nothing here takes them.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
    ~SolvedIdle() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);

    const SolvedTimeline& timeline() const { return timeline_; }
    // Whether the flashes' own sound plays now.
    bool isLightningSounding() const;

private:
    Puzzle& puzzle_;
    std::unique_ptr<SoundInst> lightningSound_;
    SolvedTimeline timeline_;
    std::optional<ValueChanger<Vector2>> lockpickExit_;
};
}
