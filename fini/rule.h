#pragma once

#include <optional>

namespace Fini
{
class Event;
class StateBase;

// Chooses the regions of a state that see an event. The machine asks route
// with i = 0, 1, 2 ... until it answers empty; every answer names a region
// whose active child sees the event next.
class Rule
{
public:
    virtual ~Rule() = default;
    virtual bool match(const Event& event) const = 0;
    virtual std::optional<unsigned> route(StateBase& state, const Event& event, unsigned i) const = 0;
};
}
