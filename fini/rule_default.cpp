/*
 * Routes an event to each region in turn by answering i itself: with three regions 0, 1, 2 and
 * then empty.
 */
#include "fini/rule_default.h"

#include "fini/state_base.h"
#include "fini/state_desc.h"

namespace Fini
{
const RuleDefault& RuleDefault::instance()
{
    static const RuleDefault rule;
    return rule;
}

bool RuleDefault::match(const Event&) const
{
    return true;
}

std::optional<unsigned> RuleDefault::route(StateBase& state, const Event&, unsigned i) const
{
    if (i < state.getDescriptor()->getNumRegions())
        return i;
    return std::nullopt;
}
}
