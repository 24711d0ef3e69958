#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/spec/topmost_bubbles/topmost_bubbles.h"

#include "fini/state_impl.h"

#include <optional>

namespace FsmStates::TopmostBubbleStates
{
// Holds the automatic cursor tooltip (region 0) and the reactive one (region
// 1). The reactive tooltip sees the cursor's owner first: while the cursor
// rests on the owner of its text, the automatic tooltip is not asked.
class CursorTooltips : public Fini::DefaultState<TopmostBubbles, CursorTooltips, 1>
{
public:
    static constexpr unsigned autoRegion = 0;
    static constexpr unsigned reactiveRegion = 1;

    static void declare(Fini::StateDesc& desc);

private:
    std::optional<unsigned> routeCursorTooltip(unsigned i, const Fini::Event& event);
};
}
