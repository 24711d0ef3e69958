#pragma once

#include "game/src/spec/minigames/21_combination_lock/fsm/fsm_pz21.h"

#include "fini/state_impl.h"
#include "engine/internals/math/vector2.h"

#include <cstdint>

namespace FsmStates::LocationStates::Puzzles::CombinationLock
{
// A pressed drum rolls one digit per 20 units the cursor moves down (up:
// back), its followers with it, until the button is released.
class Rotate : public Fini::State<Active, Rotate, 0>
{
public:
    struct Parameters
    {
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
    // Rolls the drum and its followers; whether any digit changed.
    bool turnDisc(float delta);

    Puzzle& puzzle_;
    Vector2 lastPos_;
    std::uint32_t discIndex_;
};
}
