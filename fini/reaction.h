#pragma once

#include "fini/event.h"
#include "fini/state_cast.h"
#include "fini/state_desc.h"

namespace Fini
{
namespace Detail
{
template <class Handler, class E>
Result reaction(StateBase& state, const Event& event)
{
    return stateCast<Handler>(state).react(static_cast<const E&>(event));
}
}

// Appends, in the order given, reactions calling Handler's public
// Result react(const E&) for each event type E.
template <class Handler, class... Events>
void addReactions(StateDesc& desc)
{
    (desc.addReaction(EventTyped<Events>::typeId(), &Detail::reaction<Handler, Events>), ...);
}
}
