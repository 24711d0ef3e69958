#pragma once

#include "fini/state_registration.h"

namespace Fini
{
// Attaches every listed state class to its parent's region, one after the
// other in the order listed: the one line a file defining several states
// needs. Where two defaults share a region, the later one is entered.
template <class... S>
class StateRegistrations
{
public:
    StateRegistrations() { (Detail::registerState<S>(), ...); }
    StateRegistrations(const StateRegistrations&) = delete;
    StateRegistrations& operator=(const StateRegistrations&) = delete;
};
}
