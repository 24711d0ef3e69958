#include "fsm/location/item_selector_open.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<ItemSelectorOpen> itemSelectorOpenRegistration;
}
}
