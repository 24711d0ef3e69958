#pragma once

#include "game/src/spec/minigames/20_shaft_hatch/fsm/fsm_pz20.h"
#include "game/src/spec/minigames/discs/cursor_turn.h"

#include "fini/state_impl.h"

#include <cstdint>
#include <optional>

namespace FsmStates::LocationStates::Puzzles::ShaftHatch
{
// A grabbed disc follows the cursor round its centre, with its turning sound
// while it moves, until the button is released or the hatch opens.
class Rotate : public Fini::State<Active, Rotate, 0>
{
public:
    struct Parameters
    {
        // Where the disc was grabbed.
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::uint32_t disc = 0;
    };

    Rotate();
    ~Rotate() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

private:
    Puzzle& puzzle_;
    std::uint32_t discIndex_;
    Discs::CursorTurn turn_{Discs::turnDeadZone};
    std::optional<int> soundId_;
};
}
