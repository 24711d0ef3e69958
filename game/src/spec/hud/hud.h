#pragma once

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/hud_base.h"

#include "fini/event.h"
#include "fini/ex/state_impl.h"

#include <array>
#include <optional>

namespace FsmStates
{
// The product's HUD, region 1 of the gameplay state. Its sections are the
// default children of its ten regions. A request to open an exclusive panel
// goes first to Velto's speech, which keeps it while he talks, then to the
// inventory, the hidden-object list and the puzzle panel, and stops at the
// first that takes it.
class Hud : public Fini::Ex::DefaultState<Gameplay, Hud, Gameplay::HudRegion, HudBase>
{
public:
    // The regions an exclusive show visits, in order.
    static constexpr std::array<unsigned, 4> exclusiveShowRegions{VeltoSpeechRegion, InventoryRegion, HobRegion,
                                                                  PuzzleRegion};

    static void declare(Fini::StateDesc& desc);

private:
    std::optional<unsigned> routeExclusiveShow(unsigned i, const Fini::Event& event);
};
}
