#pragma once

#include "fini/event.h"
#include "fini/rule.h"
#include "fini/state_cast.h"

#include "fini/state_desc.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace Fini
{
// Routes events of type EventT through a member function of State, which takes
// (i, event) or only i and answers a region index or nothing.
template <class State, class EventT, class Functor>
class RuleFunctor : public Rule
{
public:
    explicit RuleFunctor(Functor functor) : functor_(functor) {}

    bool match(const Event& event) const override { return event.getTypeId() == EventTyped<EventT>::typeId(); }

    std::optional<unsigned> route(StateBase& state, const Event& event, unsigned i) const override
    {
        State& object = stateCast<State>(state);
        if constexpr (std::is_invocable_v<Functor, State&, unsigned, const Event&>)
            return std::invoke(functor_, object, i, event);
        else
            return std::invoke(functor_, object, i);
    }

private:
    Functor functor_;
};

// Appends a rule that routes events of type EventT through the member function
// route of Handler: std::optional<unsigned> route(unsigned i, const Event&) or route(unsigned i).
template <class EventT, class Handler, class Route>
void addRoute(StateDesc& desc, Route Handler::*route)
{
    desc.addRule(std::make_unique<RuleFunctor<Handler, EventT, Route Handler::*>>(route));
}
}
