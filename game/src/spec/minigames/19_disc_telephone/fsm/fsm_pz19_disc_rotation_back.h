#pragma once

#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19.h"
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19_disc.h"

#include "fini/event.h"
#include "fini/state_impl.h"

#include <cstdint>
#include <optional>

namespace FsmStates::LocationStates::Puzzles::DiscTelephone
{
// The release is judged (at the stop it dials the slot at once) and the disc
// runs back to rest; on the last position the word is judged there.
class DiscRotationBack : public Fini::State<Puzzle, DiscRotationBack, 0>
{
public:
    struct Parameters
    {
        float angle = 0.0f;
        std::optional<std::uint32_t> slot;
    };
    struct EventGoToInitState : Fini::EventTyped<EventGoToInitState>
    {
    };
    struct EventGoToWrongCombinationState : Fini::EventTyped<EventGoToWrongCombinationState>
    {
    };

    DiscRotationBack();
    ~DiscRotationBack() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const EventGoToInitState& event);
    Fini::Result react(const EventGoToWrongCombinationState& event);

    // Whether the release was at the stop.
    bool counts() const { return counts_; }

private:
    Puzzle& puzzle_;
    Gamecore::Puzzles::DiscTelephone::DiscReturn return_;
    std::optional<std::uint32_t> slot_;
    bool counts_ = true;
    bool atRest_ = false;
    int rollingSfx_ = 0;
};
}
