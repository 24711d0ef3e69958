#pragma once

#include "fini/rule.h"

namespace Fini
{
// Every region in ascending order; used where no rule of a state matches.
class RuleDefault : public Rule
{
public:
    static const RuleDefault& instance();

    bool match(const Event& event) const override;
    std::optional<unsigned> route(StateBase& state, const Event& event, unsigned i) const override;
};
}
