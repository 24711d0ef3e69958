#pragma once

#include "fini/event.h"
#include "fini/state_cast.h"
#include "fini/state_desc.h"

#include <optional>

namespace Fini
{
namespace Detail
{
template <class Handler, class E>
std::optional<Result> reaction(StateBase& state, const Event& event)
{
    if (event.getTypeId() != EventTyped<E>::typeId())
        return std::nullopt;
    return stateCast<Handler>(state).react(static_cast<const E&>(event));
}
}

// Appends, in the order given, reactions calling Handler's public
// Result react(const E&) for each event type E.
template <class Handler, class... Events>
void addReactions(StateDesc& desc)
{
    (desc.addReaction(&Detail::reaction<Handler, Events>), ...);
}
}
