#include "spec/journal/journal.h"

#include "fsm/layout_loading.h"

#include "engine/gui/widget.h"
#include "fini/state_registration.h"

#include <algorithm>
#include <cmath>

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Journal> journalRegistration;
}

Journal::Journal()
{
    addGuiManager(loadLayoutAtOnce(layout));
    applyOpenness();
    // The closed journal is not updated: its scene must match its widgets
    // (places and the hidden page) before the first opening frame is drawn.
    for (Gui::GuiManager& manager : getGuiManagers())
        manager.update(0.0f);
}

bool Journal::advanceTransition(float dt, bool opening)
{
    const float end = opening ? 1.0f : 0.0f;
    const float step = dt / transitionSeconds;
    openness_ = std::clamp(opening ? openness_ + step : openness_ - step, 0.0f, 1.0f);
    // Frames that add up to the fixed time end the fade despite rounding.
    if (std::abs(openness_ - end) < 1e-4f)
        openness_ = end;
    applyOpenness();
    return openness_ == end;
}

void Journal::applyOpenness()
{
    for (Gui::GuiManager& manager : getGuiManagers())
        manager.getRootWidget().setAlpha(openness_);
}
}
