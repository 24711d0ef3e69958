#pragma once

#include "fsm/hud/hob_base.h"
#include "fsm/hud/section_closed_base.h"
#include "fsm/hud/section_open_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
class HobOpen;
class HobClosed;

// The product's hidden-object list; it keeps the base's sliding hider.
class Hob : public Fini::Ex::DefaultState<Hud, Hob, HudBase::HobRegion, HobBase>
{
};

class HobOpen : public Fini::Ex::DefaultState<Hob, HobOpen, 0,
                                              ExclusiveSectionOpenBase<HudEvents::HideHob, HobOpen, HobClosed, Hob>>
{
};

class HobClosed : public Fini::Ex::State<Hob, HobClosed, 0, ExclusiveSectionClosedBase<HudEvents::ShowHob, HobOpen>>
{
};
}
