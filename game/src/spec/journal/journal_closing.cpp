/*
 * Registers the closing state through a file-local constant built during static initialisation.
 */
#include "game/src/spec/journal/journal_closing.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<JournalClosing> journalClosingRegistration;
}
}
