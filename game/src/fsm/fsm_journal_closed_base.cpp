/*
 * Answers an open request by calling the beforeOpen hook and then moving to the opening state, in
 * that order.
 */
#include "game/src/fsm/fsm_journal_closed_base.h"

#include "game/src/spec/journal/journal_opening.h"

#include "fini/reaction.h"

namespace FsmStates
{
void JournalClosedBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<JournalClosedBase, GameplayEvents::OpenJournal>(desc);
}

Fini::Result JournalClosedBase::react(const GameplayEvents::OpenJournal&)
{
    beforeOpen();
    return transit<JournalOpening>();
}
}
