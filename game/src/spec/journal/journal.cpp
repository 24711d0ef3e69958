#include "spec/journal/journal.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Journal> journalRegistration;
}
}
