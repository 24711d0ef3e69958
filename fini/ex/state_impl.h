#pragma once

#include "fini/ex/abstract_state.h"
#include "fini/state_impl.h"

namespace Fini::Ex
{
// The base of a state built on shared-behaviour classes. A state deriving a
// base that declares reactions must declare its own and call the base's first.
template <class Parent, class Self, unsigned Region, bool IsDefault>
class StateImpl : public AbstractState<Self>, public StatePlacement<Parent, Self, Region, IsDefault>
{
};

template <class Parent, class Self, unsigned Region>
using State = StateImpl<Parent, Self, Region, false>;

template <class Parent, class Self, unsigned Region>
using DefaultState = StateImpl<Parent, Self, Region, true>;

template <class Root>
using TopState = StateImpl<VoidParentState, Root, 0, false>;
}
