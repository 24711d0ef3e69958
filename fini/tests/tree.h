#pragma once

// The test tree, registered from tree_root.cpp, tree_a.cpp and tree_b.cpp:
//
//   Root                        (top; shared-behaviour base Recorder)
//     region 0: A (default), B
//       A  region 0: A1 (default), A2;  region 1: A3 (default)
//       B  region 0: B1 (default)        (B and B1 are plain states with parameters)
//     region 1: C (default), D           (plain; D takes parameters)

#include "fini/tests/journal.h"

#include "fini/ex/state_impl.h"
#include "fini/state_impl.h"

#include <functional>
#include <optional>
#include <string>

namespace TestTree
{
// Counts the live copies of the events that carry one.
struct Tracked
{
    static int& live();
    Tracked() { ++live(); }
    Tracked(const Tracked&) { ++live(); }
    ~Tracked() { --live(); }
};

// Every state records these and leaves them unhandled.
struct Ping : Fini::EventTyped<Ping>
{
    static constexpr const char* kName = "ping";
};
struct Probe : Fini::EventTyped<Probe>
{
    static constexpr const char* kName = "probe";
};
// Root routes it to one region only.
struct ToRegion : Fini::EventTyped<ToRegion>
{
    static constexpr const char* kName = "toregion";
    explicit ToRegion(unsigned r) : region(r) {}
    unsigned region;
};
// A routes it to region 1 before region 0.
struct Reverse : Fini::EventTyped<Reverse>
{
    static constexpr const char* kName = "reverse";
};
// Handled by the state named `by`; Root stops routing once it is handled.
struct Claim : Fini::EventTyped<Claim>
{
    explicit Claim(std::string b) : by(std::move(b)) {}
    std::string by;
};
// Recorded by every state it reaches; the state named `by` transits to `to`.
struct Shift : Fini::EventTyped<Shift>
{
    Shift(std::string b, const Fini::StateDesc* t) : by(std::move(b)), to(t) {}
    std::string by;
    const Fini::StateDesc* to;
};
// Runs the action in the state named `target`, silently elsewhere.
struct Command : Fini::EventTyped<Command>
{
    Command(std::string t, std::function<Fini::Result(Fini::StateBase&)> a) : target(std::move(t)), action(std::move(a))
    {
    }
    std::string target;
    std::function<Fini::Result(Fini::StateBase&)> action;
};
// Only Root reacts: it records "mark <label>" and, for label "1", posts mark 3.
struct Mark : Fini::EventTyped<Mark>
{
    explicit Mark(std::string l) : label(std::move(l)) {}
    std::string label;
    Tracked tracked;
};

// Records a state's life ("+name", "-name") and the events it sees.
class Journaled
{
public:
    explicit Journaled(std::string name);
    ~Journaled();

    const std::string& name() const { return name_; }
    int serial() const { return serial_; }

    template <class E>
    Fini::Result handle(Fini::StateBase&, const E&)
    {
        Journal::add(name_ + "." + E::kName);
        return Fini::Result::unhandled();
    }
    Fini::Result handle(Fini::StateBase& self, const Claim& claim);
    Fini::Result handle(Fini::StateBase& self, const Shift& shift);
    Fini::Result handle(Fini::StateBase& self, const Command& command);

private:
    std::string name_;
    int serial_;
};

// The shared-behaviour base of the Ex states. Its constructor runs before the
// state template's, and still sees the machine and the parent.
class Recorder : public Fini::Ex::AbstractState<Recorder>, public Journaled
{
public:
    explicit Recorder(std::string name);

    static void declare(Fini::StateDesc& desc);

    template <class E>
    Fini::Result react(const E& event)
    {
        return handle(*this, event);
    }

    Fini::Fsm* fsmSeenByConstructor() const { return fsmSeen_; }
    Fini::StateBase* parentSeenByConstructor() const { return parentSeen_; }

private:
    Fini::Fsm* fsmSeen_;
    Fini::StateBase* parentSeen_;
};

class Root : public Fini::Ex::TopState<Root, Recorder>
{
public:
    Root();
    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const Mark& mark);
    using Recorder::react;

private:
    std::optional<unsigned> routeToRegion(unsigned i, const Fini::Event& event);
    std::optional<unsigned> routeClaim(unsigned i, const Fini::Event& event);
};

class A : public Fini::Ex::DefaultState<Root, A, 0, Recorder>
{
public:
    A() : StateImpl("A") {}
    static void declare(Fini::StateDesc& desc);
    // Registered after Recorder's reactions: answers unhandled, so Recorder's
    // probe reaction never runs for A.
    Fini::Result react(const Probe& probe);

private:
    std::optional<unsigned> routeReverse(unsigned i) const;
};

// Recorder's reactions only.
class A1 : public Fini::Ex::DefaultState<A, A1, 0, Recorder>
{
public:
    A1() : StateImpl("A1") {}
};

class A2 : public Fini::Ex::State<A, A2, 0, Recorder>
{
public:
    A2() : StateImpl("A2") {}
};

class A3 : public Fini::Ex::DefaultState<A, A3, 1, Recorder>
{
public:
    A3() : StateImpl("A3") {}
};

// Plain states: StateBase is an ordinary base.
template <class Self>
class Plain : public Journaled
{
public:
    using Journaled::Journaled;

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<Self, Ping, Probe, ToRegion, Reverse, Claim, Shift, Command>(desc);
    }

    template <class E>
    Fini::Result react(const E& event)
    {
        return handle(static_cast<Self&>(*this), event);
    }
};

class B : public Fini::State<Root, B, 0>, public Plain<B>
{
public:
    struct Parameters
    {
        std::string text;
    };
    B();
    using Plain<B>::declare;
};

class B1 : public Fini::DefaultState<B, B1, 0>, public Plain<B1>
{
public:
    struct Parameters
    {
        std::string text;
    };
    B1();
    using Plain<B1>::declare;
};

class C : public Fini::DefaultState<Root, C, 1>, public Plain<C>
{
public:
    C() : Plain<C>("C") {}
    using Plain<C>::declare;
};

class D : public Fini::State<Root, D, 1>, public Plain<D>
{
public:
    struct Parameters
    {
        int value;
    };
    D() : Plain<D>("D") {}
    using Plain<D>::declare;
};
}
