/*
 * Runs the journal's opening: each update advances a transition, whose end posts an event that
 * moves on to the open state, while a close request turns to the closing.
 */
#include "game/src/fsm/fsm_journal_opening_base.h"

#include "game/src/fsm/fsm_journal_base.h"
#include "game/src/spec/journal/journal_closing.h"
#include "game/src/spec/journal/journal_open.h"

#include "fini/reaction.h"
#include "fini/state_cast.h"

namespace FsmStates
{
JournalOpeningBase::JournalOpeningBase() : journal_(&Fini::requireAncestor<JournalBase>(*this))
{
    postEvent(GameplayEvents::DropInventoryItem(true));
    postEvent(FsmEvents::Callbacks::JournalOpening());
    // Not released in this class: the way back leads through the closing state, whose destructor
    // does it.
    journal_->setPaused(true);
}

void JournalOpeningBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<JournalOpeningBase, FsmEvents::Update, FsmEvents::MouseEvent, GameplayEvents::CloseJournal,
                       EventContinue>(desc);
}

Fini::Result JournalOpeningBase::react(const FsmEvents::Update& event)
{
    if (updateTransition(event.dt))
        postEvent(EventContinue());
    return Fini::Result::unhandled();
}

Fini::Result JournalOpeningBase::react(const FsmEvents::MouseEvent& event)
{
    return journal_->isWidgetAt(event.x, event.y) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result JournalOpeningBase::react(const GameplayEvents::CloseJournal&)
{
    return transit<JournalClosing>();
}

Fini::Result JournalOpeningBase::react(const EventContinue&)
{
    // A close request before this point skips it, so JournalOpening can be announced without a
    // JournalOpened after it.
    postEvent(FsmEvents::Callbacks::JournalOpened());
    return transit<JournalOpen>();
}
}
