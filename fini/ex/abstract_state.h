#pragma once

#include "fini/state_base.h"

#include <type_traits>

namespace Fini::Ex
{
// The shared-behaviour classes a class is built on, in the order given.
template <class... Classes>
struct SharedBaseList
{
};

// The base of shared-behaviour classes, given the shared-behaviour classes
// they build on, which it derives:
//
//   class LocationBase : public Fini::Ex::AbstractState<LocationBase>
//   class PuzzleBase : public Fini::Ex::AbstractState<PuzzleBase, LocationBase>
//
// Each class's declare appends only its own reactions and rules; the
// registration of a state walks these lists and declares every class it is
// built on before the class itself. StateBase is virtual, so a state built on
// several such classes holds one StateBase.
template <class T, class... Bases>
class AbstractState : public virtual StateBase, public Bases...
{
    static_assert((std::is_same_v<typename Bases::SharedSelf, Bases> && ...),
                  "a shared base must derive Fini::Ex::AbstractState<itself, ...>");

public:
    using SharedSelf = T;
    using SharedBases = SharedBaseList<Bases...>;

    // For a class without reactions or rules of its own; it hides the bases'
    // declare, which the registration runs through SharedBases.
    static void declare(StateDesc&) {}

protected:
    AbstractState() = default;
    // Constructors of the shared bases that take arguments.
    using Bases::Bases...;

private:
    void sharedBasesComeThroughTheirTemplates() override {}
};
}
