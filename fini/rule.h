#pragma once

#include <cstdint>
#include <optional>

namespace Fini
{
class Event;
class StateBase;

// Chooses the regions of a state that see an event. The machine asks route
// with i = 0, 1, 2 ... until it answers empty or has answered once for every
// region of the state; every answer names a region whose active child sees
// the event next.
class Rule
{
public:
    virtual ~Rule() = default;
    virtual bool match(const Event& event) const = 0;
    virtual std::optional<unsigned> route(StateBase& state, const Event& event, unsigned i) const = 0;

    // route's answer as the machine asks for it: the region, or kNoRegion.
    // An std::optional answer travels through memory and stalls the caller's
    // read of it; this one comes in a register where a rule overrides it.
    static constexpr std::uint64_t kNoRegion = ~std::uint64_t{0};
    virtual std::uint64_t routeRegion(StateBase& state, const Event& event, unsigned i) const
    {
        const std::optional<unsigned> region = route(state, event, i);
        return region ? *region : kNoRegion;
    }

    // The one event type the rule matches, when match answers by the type
    // alone; descriptors then find the rule by the type without asking match.
    std::optional<int> getEventTypeId() const { return eventTypeId_; }

protected:
    Rule() = default;
    explicit Rule(int eventTypeId) : eventTypeId_(eventTypeId) {}

private:
    std::optional<int> eventTypeId_;
};
}
