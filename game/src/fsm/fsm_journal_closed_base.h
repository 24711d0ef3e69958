#pragma once

#include "game/src/fsm/gameplay_events.h"

#include "fini/ex/abstract_state.h"

namespace FsmStates
{
// The closed journal: an open request starts the opening.
class JournalClosedBase : public Fini::Ex::AbstractState<JournalClosedBase>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameplayEvents::OpenJournal& event);

protected:
    JournalClosedBase() = default;

    // Just before the journal starts opening.
    virtual void beforeOpen() {}
};
}
