#include "spec/journal/journal_open.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<JournalOpen> journalOpenRegistration;
}

bool JournalOpen::postMouseEvent(const FsmEvents::MouseEvent& event)
{
    return getJournal().isWidgetAt(event.x, event.y);
}
}
