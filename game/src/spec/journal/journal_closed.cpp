#include "spec/journal/journal_closed.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<JournalClosed> journalClosedRegistration;
}

void JournalClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<JournalClosed, JournalEvents::RequestUpdate, JournalEvents::RequestRender>(desc);
}
}
