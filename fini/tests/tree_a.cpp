/*
 * Gives state A a probe reaction that leaves the event unhandled and a reversing route, and lets
 * B1 journal its parameters.
 */
#include "fini/tests/tree.h"

#include "fini/state_registration.h"

namespace TestTree
{
void A::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<A, Probe>(desc);
    Fini::addRoute<Reverse, &A::routeReverse>(desc);
}

Fini::Result A::react(const Probe&)
{
    Journal::add("A.probe late");
    return Fini::Result::unhandled();
}

std::optional<unsigned> A::routeReverse(unsigned i) const
{
    // Swaps two indices: 0 gives 1, 1 gives 0. Stopping at 2 also keeps the unsigned subtraction
    // from wrapping.
    if (i >= 2)
        return std::nullopt;
    return 1 - i;
}

B1::B1() : Plain<B1>("B1")
{
    const Parameters* parameters = getFsm().getParameters<Parameters>();
    Journal::add(std::string("B1 got ") + (parameters ? parameters->text : "none"));
}

const Fini::StateRegistration<A1> a1Registration;
const Fini::StateRegistration<A> aRegistration;
const Fini::StateRegistration<A3> a3Registration;
const Fini::StateRegistration<B1> b1Registration;
}
