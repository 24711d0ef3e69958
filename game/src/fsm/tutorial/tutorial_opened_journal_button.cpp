/*
 * Shows an object step over the journal, relying on the base class for input, drawing and closing.
 * The HUD lock posted on entry is released in the destructor, whichever way the state ends.
 */
#include "game/src/fsm/tutorial/tutorial_opened_journal_button.h"

#include "game/src/fsm/hud/hud_events.h"

#include "fini/fsm.h"
#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TutorialOpenedJournalButton> tutorialOpenedJournalButtonRegistration;
}

TutorialOpenedJournalButton::TutorialOpenedJournalButton() : StateImpl(objectLayout, true)
{
    postEvent(HudEvents::LockInput::lock());
}

TutorialOpenedJournalButton::~TutorialOpenedJournalButton()
{
    postEvent(HudEvents::LockInput::release());
}
}
