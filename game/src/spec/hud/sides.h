#pragma once

#include "fsm/hud/section_base.h"
#include "fsm/hud/section_closed_base.h"
#include "fsm/hud/section_open_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
class SidesOpen;
class SidesClosed;

// Stands in for the side panels until it comes: an independent section without widgets,
// so that the HUD's show, hide and exclusive requests find their region.
class Sides : public Fini::Ex::DefaultState<Hud, Sides, HudBase::SidesRegion, SectionBase>
{
protected:
    // No widgets, so nothing to hide.
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
};

class SidesOpen : public Fini::Ex::DefaultState<Sides, SidesOpen, 0,
                                                SectionOpenBase<HudEvents::HideSides, SidesOpen, SidesClosed, Sides>>
{
};

class SidesClosed
    : public Fini::Ex::State<Sides, SidesClosed, 0, IndependentSectionClosedBase<HudEvents::ShowSides, SidesOpen>>
{
};
}
