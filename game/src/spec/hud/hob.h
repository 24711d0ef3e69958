#pragma once

#include "fsm/hud/section_base.h"
#include "fsm/hud/section_closed_base.h"
#include "fsm/hud/section_open_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
class HobOpen;
class HobClosed;

// Stands in for the hidden-object list until it comes: an exclusive section without widgets,
// so that the HUD's show, hide and exclusive requests find their region.
class Hob : public Fini::Ex::DefaultState<Hud, Hob, HudBase::HobRegion, SectionBase>
{
protected:
    // No widgets, so nothing to hide.
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
};

class HobOpen : public Fini::Ex::DefaultState<Hob, HobOpen, 0,
                                              ExclusiveSectionOpenBase<HudEvents::HideHob, HobOpen, HobClosed, Hob>>
{
};

class HobClosed : public Fini::Ex::State<Hob, HobClosed, 0, ExclusiveSectionClosedBase<HudEvents::ShowHob, HobOpen>>
{
};
}
