#pragma once

#include "fsm/fsm_journal_closed_base.h"
#include "fsm/journal_events.h"
#include "spec/journal/journal.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The journal out of sight: neither updated nor drawn.
class JournalClosed : public Fini::Ex::DefaultState<Journal, JournalClosed, 0, JournalClosedBase>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const JournalEvents::RequestUpdate&) { return Fini::Result::handled(); }
    Fini::Result react(const JournalEvents::RequestRender&) { return Fini::Result::handled(); }
};
}
