/*
 * Shows an information step over the journal screen until a whole click or an unused key closes
 * it. Mouse events go to its own GUI and then on to the journal, whereas keys and tooltip requests
 * stop here. The HUD is locked from constructor to destructor.
 */
#include "game/src/fsm/tutorial/tutorial_opened_journal_info.h"

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/tutorial/tutorial_closed_journal.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TutorialOpenedJournalInfo> tutorialOpenedJournalInfoRegistration;
}

TutorialOpenedJournalInfo::TutorialOpenedJournalInfo() : StateImpl(objectLayout, true)
{
    postEvent(HudEvents::LockInput::lock());
}

TutorialOpenedJournalInfo::~TutorialOpenedJournalInfo()
{
    postEvent(HudEvents::LockInput::release());
}

void TutorialOpenedJournalInfo::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<TutorialOpenedJournalInfo, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent,
                       FsmEvents::UpdateCursorTooltip, EventClose>(desc);
}

Fini::Result TutorialOpenedJournalInfo::close()
{
    // Must come before the transition, as the step would otherwise still be in the record and the
    // next refresh would open it again.
    finishStep();
    return transit<TutorialClosedJournal>();
}

Fini::Result TutorialOpenedJournalInfo::react(const FsmEvents::MouseEvent& event)
{
    // The GUI's answer is not used: a click on the dialog closes the step just like one beside it.
    getGui().onMouseEvent(event.kind, event.x, event.y, 0);
    // A release alone, such as the end of the click that opened the journal, closes nothing.
    if (event.kind == FsmEvents::MouseEvent::LeftPress)
        pressed_ = true;
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease && pressed_)
    {
        // Cleared so that each press allows one close: release, press, release, release posts a
        // single EventClose.
        pressed_ = false;
        // Posted instead of calling close(), because this reaction has to return unhandled for the
        // journal to get the release.
        postEvent(EventClose());
    }
    return Fini::Result::unhandled();
}

Fini::Result TutorialOpenedJournalInfo::react(const FsmEvents::KeyboardEvent& event)
{
    const bool used = getGui().onKeyEvent(event.kind, event.key);
    if (!used && event.kind == FsmEvents::KeyboardEvent::KeyDown)
        return close();
    return Fini::Result::handled();
}

// Nothing beneath the whole-screen step shows its tooltip.
Fini::Result TutorialOpenedJournalInfo::react(const FsmEvents::UpdateCursorTooltip& event)
{
    return hideTooltip(event);
}

Fini::Result TutorialOpenedJournalInfo::react(const EventClose&)
{
    return close();
}
}
