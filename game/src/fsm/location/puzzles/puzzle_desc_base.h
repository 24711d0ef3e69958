#pragma once

#include "fini/result.h"
#include "fini/state_base.h"

#include <boost/intrusive/list.hpp>
#include <boost/noncopyable.hpp>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace FsmStates::LocationStates
{
// The registration of one mini-game's state for its model registration: the
// location finds it by the section's model registration and lets it make the
// transition. Each mini-game state defines one at namespace scope;
// registrations are made before main and only read afterwards.
class PuzzleDescBase
    : private boost::noncopyable,
      public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>
{
public:
    // Links itself in front of the registrations built before it.
    explicit PuzzleDescBase(const Gamecore::PuzzleDescBase& modelDesc);
    virtual ~PuzzleDescBase() = default;

    const Gamecore::PuzzleDescBase& getModelDesc() const { return modelDesc_; }

    // Makes requester's machine transit from requester into the mini-game's
    // state; the state reads its parameters, set by the caller.
    virtual Fini::Result transit(Fini::StateBase& requester) const = 0;

    // The state registration for that model registration built last, or none.
    static const PuzzleDescBase* find(const Gamecore::PuzzleDescBase& modelDesc);

private:
    using List = boost::intrusive::list<PuzzleDescBase, boost::intrusive::constant_time_size<false>>;
    static List& registrations();

    const Gamecore::PuzzleDescBase& modelDesc_;
};

// Registers state S for a model registration.
template <class S>
class PuzzleDesc : public PuzzleDescBase
{
public:
    using PuzzleDescBase::PuzzleDescBase;

    Fini::Result transit(Fini::StateBase& requester) const override { return requester.transit<S>(); }
};
}
