#pragma once

#include "fini/ex/abstract_state.h"
#include "fini/state_impl.h"

namespace Fini::Ex
{
// The base of a state built on shared-behaviour classes, given as Bases and
// derived through it (a shared-behaviour class derived beside the template
// does not compile):
//
//   class Location12 : public Fini::Ex::State<Game, Location12, 0, LocationBase>
//
// Constructors of the shared bases that take arguments are reached through
// the template: Location12() : StateImpl(arguments) {}.
template <class Parent, class Self, unsigned Region, bool IsDefault, class... Bases>
class StateImpl : public AbstractState<Self, Bases...>, public StatePlacement<Parent, Self, Region, IsDefault>
{
protected:
    StateImpl() = default;
    using AbstractState<Self, Bases...>::AbstractState;
};

template <class Parent, class Self, unsigned Region, class... Bases>
using State = StateImpl<Parent, Self, Region, false, Bases...>;

template <class Parent, class Self, unsigned Region, class... Bases>
using DefaultState = StateImpl<Parent, Self, Region, true, Bases...>;

template <class Root, class... Bases>
using TopState = StateImpl<VoidParentState, Root, 0, false, Bases...>;
}
