#pragma once

#include "fsm/hud/section_base.h"
#include "fsm/hud/section_closed_base.h"
#include "fsm/hud/section_open_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
class HintsOpen;
class HintsClosed;

// Stands in for the hint bottle until it comes: an independent section without widgets,
// so that the HUD's show, hide and exclusive requests find their region.
class Hints : public Fini::Ex::DefaultState<Hud, Hints, HudBase::HintsRegion, SectionBase>
{
protected:
    // No widgets, so nothing to hide.
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
};

class HintsOpen : public Fini::Ex::DefaultState<Hints, HintsOpen, 0,
                                                SectionOpenBase<HudEvents::HideHints, HintsOpen, HintsClosed, Hints>>
{
};

class HintsClosed
    : public Fini::Ex::State<Hints, HintsClosed, 0, IndependentSectionClosedBase<HudEvents::ShowHints, HintsOpen>>
{
};
}
