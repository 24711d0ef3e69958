#pragma once

#include "fini/fsm.h"
#include "fini/result.h"
#include "fini/state_base.h"
#include "engine/internals/logger/logger.h"

#include <any>
#include <optional>
#include <utility>

// A transition into a fixed state, made now and performed later by a state
// given then; events carry it in a shared pointer.
class FsmTransiter
{
public:
    virtual ~FsmTransiter() = default;

    // Makes state's machine transit from state; answers the reaction result.
    virtual Fini::Result transit(Fini::StateBase& state) = 0;

    // Only transiters that hand parameters to their state take them.
    virtual void setParams(const std::any& /*parameters*/) { ORB_NOENTRY(); }
};

// Into S.
template <class S>
class FsmTransiterTyped : public FsmTransiter
{
public:
    Fini::Result transit(Fini::StateBase& state) override { return state.transit<S>(); }
};

// Into S, which reads parameters P on entry.
template <class S, class P = typename S::Parameters>
class FsmTransiterTypedWithParams : public FsmTransiter
{
public:
    FsmTransiterTypedWithParams() = default;
    explicit FsmTransiterTypedWithParams(P parameters) : parameters_(std::move(parameters)) {}

    Fini::Result transit(Fini::StateBase& state) override
    {
        if (parameters_)
            state.getFsm().setParameters(*parameters_);
        return state.transit<S>();
    }

    void setParams(const std::any& parameters) override
    {
        const P* typed = std::any_cast<P>(&parameters);
        ORB_CHECK(typed);
        if (typed)
            parameters_ = *typed;
    }

private:
    std::optional<P> parameters_;
};
