#pragma once

#include "fini/state_base.h"

#include <stdexcept>

namespace Fini
{
// The state object, or one of its bases, behind a StateBase. Plain states hold
// StateBase as an ordinary base; states built on shared-behaviour classes hold
// it as a virtual base and need the run-time conversion.
template <class S>
S& stateCast(StateBase& state)
{
    if constexpr (requires { static_cast<S*>(&state); })
        return static_cast<S&>(state);
    else
        return dynamic_cast<S&>(state);
}

// The nearest enclosing state of kind S; states find the game or location
// they run under this way.
template <class S>
S* findAncestor(const StateBase& state)
{
    for (StateBase* parent = state.getParent(); parent; parent = parent->getParent())
        if (auto* found = dynamic_cast<S*>(parent))
            return found;
    return nullptr;
}

// As findAncestor, for states that cannot run anywhere else.
template <class S>
S& requireAncestor(const StateBase& state)
{
    if (S* found = findAncestor<S>(state))
        return *found;
    throw std::logic_error("a state runs below no enclosing state of the kind it needs");
}
}
