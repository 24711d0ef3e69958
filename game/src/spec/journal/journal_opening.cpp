#include "spec/journal/journal_opening.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<JournalOpening> journalOpeningRegistration;
}

bool JournalOpening::updateTransition(float dt)
{
    return ancestor<Journal>().advanceTransition(dt, true);
}
}
