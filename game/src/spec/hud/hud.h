#pragma once

#include "fsm/gameplay.h"
#include "fsm/hud/hud_base.h"

#include "fini/ex/state_impl.h"

#include <optional>

namespace FsmStates
{
// The product's HUD, region 1 of the gameplay state. Its sections are the
// default children of its ten regions; the show requests of the three
// exclusive panels go to their own region only.
class Hud : public Fini::Ex::DefaultState<Gameplay, Hud, Gameplay::HudRegion, HudBase>
{
public:
    static void declare(Fini::StateDesc& desc);

private:
    template <unsigned Region>
    std::optional<unsigned> routeTo(unsigned i);
};
}
