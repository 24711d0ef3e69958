#include "fsm/location/item_selector.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<ItemSelector> itemSelectorRegistration;
}
}
