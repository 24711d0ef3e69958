#pragma once

#include "game/src/fsm/hud/hob_base.h"
#include "game/src/fsm/hud/section_closed_base.h"
#include "game/src/fsm/hud/section_open_base.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
class HobOpen;
class HobClosed;

// The product's hidden-object list: its back plays the list's hider set, and
// the labels show only while the list stands fully shown.
class Hob : public Fini::Ex::DefaultState<Hud, Hob, HudBase::HobRegion, HobBase>
{
public:
    static constexpr const char* backName = "hob_back";
    static constexpr const char* hiderSet = "hud/common/anims/hob_hider";

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> createHider() override;
};

class HobOpen : public Fini::Ex::DefaultState<Hob, HobOpen, 0,
                                              ExclusiveSectionOpenBase<HudEvents::HideHob, HobOpen, HobClosed, Hob>>
{
};

class HobClosed : public Fini::Ex::State<Hob, HobClosed, 0, ExclusiveSectionClosedBase<HudEvents::ShowHob, HobOpen>>
{
};
}
