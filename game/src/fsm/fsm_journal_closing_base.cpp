/*
 * Runs the journal's closing: each update advances a transition, whose end posts an event that
 * moves on to the closed state, while an open request turns back to the opening.
 */
#include "game/src/fsm/fsm_journal_closing_base.h"

#include "game/src/fsm/fsm_journal_base.h"
#include "game/src/spec/journal/journal_closed.h"
#include "game/src/spec/journal/journal_opening.h"

#include "fini/reaction.h"
#include "fini/state_cast.h"

namespace FsmStates
{
JournalClosingBase::JournalClosingBase() : journal_(&Fini::requireAncestor<JournalBase>(*this))
{
    postEvent(FsmEvents::Callbacks::JournalClosing());
}

JournalClosingBase::~JournalClosingBase()
{
    journal_->setPaused(false);
}

void JournalClosingBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<JournalClosingBase, FsmEvents::Update, FsmEvents::MouseEvent, GameplayEvents::OpenJournal,
                       EventContinue>(desc);
}

Fini::Result JournalClosingBase::react(const FsmEvents::Update& event)
{
    // The base hook returns false, so without an override the closing never ends by itself.
    if (updateTransition(event.dt))
        postEvent(EventContinue());
    return Fini::Result::unhandled();
}

Fini::Result JournalClosingBase::react(const FsmEvents::MouseEvent& event)
{
    return journal_->isWidgetAt(event.x, event.y) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result JournalClosingBase::react(const GameplayEvents::OpenJournal&)
{
    return transit<JournalOpening>();
}

Fini::Result JournalClosingBase::react(const EventContinue&)
{
    // Posted only here: a closing turned back by an open request is announced as started but not
    // as ended.
    postEvent(FsmEvents::Callbacks::JournalClosed());
    return transit<JournalClosed>();
}
}
