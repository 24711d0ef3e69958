#pragma once

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/rule_functor.h"
#include "fini/state_base.h"
#include "fini/state_desc.h"

// A state class, its handlers and its registration:
//
//   class Menu : public Fini::DefaultState<Game, Menu, 0>    // region 0 of Game, entered by default
//   {
//   public:
//       struct Parameters { int page; };                       // optional, read in the constructor
//       static void declare(Fini::StateDesc& desc)
//       {
//           Fini::addReactions<Menu, FsmEvents::Update, FsmEvents::Mouse>(desc);
//           Fini::addRoute<FsmEvents::Mouse, &Menu::routeMouse>(desc);
//       }
//       Fini::Result react(const FsmEvents::Update& event);   // public: the reactions call them
//       Fini::Result react(const FsmEvents::Mouse& event);
//   private:
//       std::optional<unsigned> routeMouse(unsigned i, const Fini::Event& event);
//   };
//
//   // menu.cpp, at namespace scope:
//   const Fini::StateRegistration<Menu> menuRegistration;
//
// declare appends only the class's own reactions and rules; a state without
// any leaves it out. The registration declares the shared-behaviour classes a
// state is built on (fini/ex/state_impl.h) before it, so no declare calls
// another.

namespace Fini
{
// The parent of the top state.
struct VoidParentState
{
};

// Where a state class sits in the tree (region Region of Parent, the region's
// initial child when IsDefault), and its one descriptor.
template <class Parent, class Self, unsigned Region, bool IsDefault>
class StatePlacement
{
public:
    using ParentState = Parent;
    static constexpr unsigned kRegion = Region;
    static constexpr bool kIsDefault = IsDefault;

    static StateDesc& getStateDescriptor()
    {
        static StateDesc desc;
        return desc;
    }
};

// The base of a plain state: StateBase is an ordinary base, so reactions reach
// the state object without a run-time conversion.
template <class Parent, class Self, unsigned Region, bool IsDefault>
class StateImpl : public StateBase, public StatePlacement<Parent, Self, Region, IsDefault>
{
public:
    // For a state without reactions or rules of its own.
    static void declare(StateDesc&) {}
};

template <class Parent, class Self, unsigned Region>
using State = StateImpl<Parent, Self, Region, false>;

template <class Parent, class Self, unsigned Region>
using DefaultState = StateImpl<Parent, Self, Region, true>;
}
