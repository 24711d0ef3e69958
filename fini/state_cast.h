#pragma once

#include "fini/state_base.h"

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
}
