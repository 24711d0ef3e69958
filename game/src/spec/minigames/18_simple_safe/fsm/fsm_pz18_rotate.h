#pragma once

#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18.h"
#include "game/src/spec/minigames/discs/cursor_turn.h"

#include "fini/state_impl.h"
#include "engine/internals/math/vector2.h"

#include <optional>

namespace FsmStates::LocationStates::Puzzles::SimpleSafe
{
// The held handle clicks from position to position as the cursor circles it.
// A turn ends when the player turns back, lets go, or rests a second on the
// position the next step asks for; the turn is then judged.
class Rotate : public Fini::State<Active, Rotate, 0>
{
public:
    struct Parameters
    {
        std::optional<RotationDir> dir;
        std::optional<Vector2> cursor;
    };

    Rotate();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

private:
    Fini::Result moveTo(const Vector2& cursor);

    Puzzle& puzzle_;
    // Radians within [0, 2π).
    float angle_ = 0.0f;
    int position_ = 0;
    // The direction of the turn in progress.
    std::optional<RotationDir> turnDir_;
    Discs::CursorTurn turn_{Discs::turnDeadZone};
    float settleTimer_ = 0.0f;
    // The handle stands where the next step asks, turning its way.
    bool onTarget_ = false;
};
}
