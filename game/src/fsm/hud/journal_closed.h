#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_closed_base.h"
#include "game/src/spec/hud/journal.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
class JournalOpen;

// The journal button out of play: its clicks and the screen's notifications
// go unheard.
class JournalClosed : public Fini::Ex::State<Journal, JournalClosed, 0,
                                             IndependentSectionClosedBase<HudEvents::ShowJournal, JournalOpen>>
{
};
}
