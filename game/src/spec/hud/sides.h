#pragma once

#include "game/src/fsm/hud/section_base.h"
#include "game/src/fsm/hud/section_closed_base.h"
#include "game/src/fsm/hud/section_open_base.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
class SidesOpen;
class SidesClosed;

// The two side panels behind the hint bottle and the journal button, which
// slide out together; the journal's glow shows only while they stand fully shown.
class Sides : public Fini::Ex::DefaultState<Hud, Sides, HudBase::SidesRegion, SectionBase>
{
public:
    static constexpr const char* hintsBackName = "hints_back";
    static constexpr const char* hintsBackHiderSet = "hud/common/anims/hints_back_hider";
    static constexpr const char* journalBackName = "journal_back";
    static constexpr const char* journalBackFxName = "journal_back_fx";
    static constexpr const char* journalBackHiderSet = "hud/common/anims/journal_back_hider";

protected:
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
