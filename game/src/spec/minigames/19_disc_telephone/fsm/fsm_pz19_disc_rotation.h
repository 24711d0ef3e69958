#pragma once

#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19.h"
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19_disc.h"
#include "game/src/spec/minigames/discs/cursor_turn.h"

#include "fini/state_impl.h"

#include <cstdint>
#include <optional>

namespace FsmStates::LocationStates::Puzzles::DiscTelephone
{
// The disc follows the cursor from the grabbed finger hole, one way only, as
// far as that hole's stop, rolling louder the faster it turns.
class DiscRotation : public Fini::State<Puzzle, DiscRotation, 0>
{
public:
    struct Parameters
    {
        std::optional<std::uint32_t> slot;
    };

    DiscRotation();
    ~DiscRotation() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

    float getAngle() const { return angle_; }
    float getVolume() const { return volume_; }

private:
    Puzzle& puzzle_;
    std::optional<std::uint32_t> slot_;
    std::uint32_t slotIndex_ = 0;
    // Without a dead zone: the disc follows the cursor right round its centre.
    Discs::CursorTurn turn_{0.0f};
    float angle_ = 0.0f;
    Gamecore::Puzzles::DiscTelephone::RollingVolume rolling_;
    float volume_ = 0.0f;
    int rollingSfx_ = 0;
};
}
