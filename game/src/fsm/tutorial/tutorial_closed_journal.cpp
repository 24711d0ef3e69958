#include "fsm/tutorial/tutorial_closed_journal.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TutorialClosedJournal> tutorialClosedJournalRegistration;
}
}
