#pragma once

#include "fini/layout.h"
#include "fini/reaction.h"
#include "fini/rule_functor.h"
#include "fini/state_base.h"
#include "fini/state_desc.h"
#include "fini/state_impl.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace Fini
{
namespace Detail
{
template <class S>
StateBase* constructState(std::byte* slot)
{
    S* object = ::new (static_cast<void*>(slot + Layout::kWordSize)) S();
    StateBase* base = object;
    Layout::writeWord<std::ptrdiff_t>(slot, reinterpret_cast<std::byte*>(base) - slot);
    return base;
}

template <class S>
constexpr unsigned parametersSize()
{
    if constexpr (requires { typename S::Parameters; })
        return sizeof(typename S::Parameters);
    else
        return 0;
}

template <class C>
void declareWithBases(StateDesc& desc);

template <template <class...> class List, class... Classes>
void declareEach(StateDesc& desc, List<Classes...>)
{
    (declareWithBases<Classes>(desc), ...);
}

// Appends the reactions and rules of every shared-behaviour class C is built
// on, each after the classes it builds on and in the order they are listed,
// then C's own.
template <class C>
void declareWithBases(StateDesc& desc)
{
    if constexpr (requires { typename C::SharedBases; })
        declareEach(desc, typename C::SharedBases{});
    C::declare(desc);
}

template <class S>
void registerState()
{
    static_assert(alignof(S) <= Layout::kAlignment, "over-aligned states do not fit their slots");
    RegionDesc* region = nullptr;
    if constexpr (!std::is_same_v<typename S::ParentState, VoidParentState>)
        region = &S::ParentState::getStateDescriptor().region(S::kRegion);

    StateDesc& desc = S::getStateDescriptor();
    desc.setup(&Detail::constructState<S>, sizeof(S), Detail::parametersSize<S>(), typeid(S).name());
    Detail::declareWithBases<S>(desc);

    if (region)
    {
        region->addState(&desc);
        if (S::kIsDefault)
            region->setInitialState(&desc);
    }
}
}

// Attaches state class S to its parent's region. Every state's own source file
// defines one at namespace scope; the order in which the program runs these
// does not matter, since each descriptor is built on first use.
template <class S>
class StateRegistration
{
public:
    StateRegistration();
    StateRegistration(const StateRegistration&) = delete;
    StateRegistration& operator=(const StateRegistration&) = delete;
};

template <class S>
StateRegistration<S>::StateRegistration()
{
    Detail::registerState<S>();
}
}
