/*
 * Supplies the journaling base and the root state of the test tree. Journaled writes construction,
 * destruction and several events to the Journal, and handles an event when the name it carries
 * equals its own. Recorder registers those reactions for the states built on it, while Root picks
 * the child indices that ToRegion and Claim go to.
 */
#include "fini/tests/tree.h"

#include "fini/state_registration.h"

namespace TestTree
{
int& Tracked::live()
{
    static int count = 0;
    return count;
}

namespace
{
int nextSerial = 0;
}

// The parameter is moved from here, so the body must read name_. Serials start at 1.
Journaled::Journaled(std::string name) : name_(std::move(name)), serial_(++nextSerial)
{
    Journal::add("+" + name_);
}

Journaled::~Journaled()
{
    Journal::add("-" + name_);
}

Fini::Result Journaled::handle(Fini::StateBase&, const Claim& claim)
{
    Journal::add(name_ + ".claim");
    return claim.by == name_ ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Journaled::handle(Fini::StateBase& self, const Shift& shift)
{
    Journal::add(name_ + ".shift");
    return shift.by == name_ ? self.transit(shift.to) : Fini::Result::unhandled();
}

Fini::Result Journaled::handle(Fini::StateBase& self, const Command& command)
{
    // The action runs in the named state alone and decides the result itself.
    return command.target == name_ ? command.action(self) : Fini::Result::unhandled();
}

Recorder::Recorder(std::string name) : Journaled(std::move(name)), fsmSeen_(&getFsm()), parentSeen_(getParent()) {}

void Recorder::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Recorder, Ping, Probe, ToRegion, Reverse, Claim, Shift, Command>(desc);
}

Root::Root() : StateImpl("Root")
{
    postEvent(Ping{});
}

void Root::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Root, Mark>(desc);
    Fini::addRoute<ToRegion, &Root::routeToRegion>(desc);
    Fini::addRoute<Claim, &Root::routeClaim>(desc);
}

Fini::Result Root::react(const Mark& mark)
{
    Journal::add("mark " + mark.label);
    if (mark.label == "1")
        postEvent(Mark("3"));
    return Fini::Result::handled();
}

std::optional<unsigned> Root::routeToRegion(unsigned i, const Fini::Event& event)
{
    // One index is offered, the event's region. The cast relies on declare() binding this route to
    // ToRegion.
    if (i > 0)
        return std::nullopt;
    return static_cast<const ToRegion&>(event).region;
}

std::optional<unsigned> Root::routeClaim(unsigned i, const Fini::Event& event)
{
    // Offers 0, then 1, and stops early once the claim is handled.
    if (event.isHandled() || i >= 2)
        return std::nullopt;
    return i;
}

// Children of states registered in other files, next to their ancestor.
const Fini::StateRegistration<Root> rootRegistration;
const Fini::StateRegistration<A2> a2Registration;
const Fini::StateRegistration<D> dRegistration;
}
