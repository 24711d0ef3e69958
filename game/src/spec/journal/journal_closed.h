#pragma once

#include "game/src/fsm/fsm_journal_closed_base.h"
#include "game/src/fsm/journal_events.h"
#include "game/src/spec/journal/journal.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The shut book: neither updated nor drawn. A mode asked for now is the one
// the next opening shows, unless the opening picks news.
class JournalClosed : public Fini::Ex::DefaultState<Journal, JournalClosed, 0, JournalClosedBase>
{
public:
    JournalClosed();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const JournalEvents::SwitchMode& event);
    Fini::Result react(const JournalEvents::RequestUpdate&) { return Fini::Result::handled(); }
    Fini::Result react(const JournalEvents::RequestRender&) { return Fini::Result::handled(); }

protected:
    // Unread goals first, then unread story, then new maps; while the
    // journal tutorial still has stages to show, the mode stays.
    void beforeOpen() override;

private:
    Journal& journal_;
};
}
