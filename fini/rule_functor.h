#pragma once

#include "fini/event.h"
#include "fini/rule.h"
#include "fini/state_cast.h"

#include "fini/state_desc.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

namespace Fini
{
namespace Detail
{
template <class>
struct MemberOf;

template <class T, class C>
struct MemberOf<T C::*>
{
    using Class = C;
};
}

// Routes events of type EventT through Route, a member function of State
// taking (i, event) or only i and answering a region index or nothing. Named
// at compile time, it is inlined here, and its answer reaches the machine in
// a register.
template <class State, class EventT, auto Route>
class RuleFunctor : public Rule
{
public:
    RuleFunctor() : Rule(EventTyped<EventT>::typeId()) {}

    bool match(const Event& event) const override { return event.getTypeId() == EventTyped<EventT>::typeId(); }

    std::optional<unsigned> route(StateBase& state, const Event& event, unsigned i) const override
    {
        return call(state, event, i);
    }

    std::uint64_t routeRegion(StateBase& state, const Event& event, unsigned i) const override
    {
        const std::optional<unsigned> region = call(state, event, i);
        return region ? *region : kNoRegion;
    }

private:
    static std::optional<unsigned> call(StateBase& state, const Event& event, unsigned i)
    {
        State& object = stateCast<State>(state);
        if constexpr (std::is_invocable_v<decltype(Route), State&, unsigned, const Event&>)
            return (object.*Route)(i, event);
        else
            return (object.*Route)(i);
    }
};

// Appends a rule that routes events of type EventT through Route, a member
// function of Handler: std::optional<unsigned> route(unsigned i, const Event&)
// or route(unsigned i).
template <class EventT, auto Route, class Handler = typename Detail::MemberOf<decltype(Route)>::Class>
void addRoute(StateDesc& desc)
{
    desc.addRule(std::make_unique<RuleFunctor<Handler, EventT, Route>>());
}
}
