#include "fsm/location/item_selector_closed.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<ItemSelectorClosed> itemSelectorClosedRegistration;
}
}
