// Dispatching an event through a state tree of 31 states on three levels,
// beside the same number of plain virtual calls as there are active states.
// Both run repeated in random interleaving; the last line gives the ratios of
// their medians: "ratio dispatch wall <wall> cpu <cpu>".

#include "bench/baseline_ratio.h"
#include "fini/fsm.h"
#include "fini/state_impl.h"
#include "fini/state_registration.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{
struct Update : Fini::EventTyped<Update>
{
    explicit Update(float step) : dt(step) {}
    float dt;
};
struct Render : Fini::EventTyped<Render>
{
};
struct Input : Fini::EventTyped<Input>
{
};

constexpr unsigned kRootRegions = 3;

// The top state routes updates to its three regions through a rule.
class BenchRoot : public Fini::StateImpl<Fini::VoidParentState, BenchRoot, 0, false>
{
public:
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<BenchRoot, Input, Render>(desc);
        Fini::addRoute<Update, &BenchRoot::routeUpdate>(desc);
    }
    Fini::Result react(const Input&) { return Fini::Result::handled(); }
    Fini::Result react(const Render&) { return Fini::Result::handled(); }

private:
    std::optional<unsigned> routeUpdate(unsigned i) const
    {
        return i < kRootRegions ? std::optional<unsigned>(i) : std::nullopt;
    }
};

// Two per root region, each with two regions of two leaves.
template <unsigned Region, unsigned Index>
class Section : public Fini::StateImpl<BenchRoot, Section<Region, Index>, Region, Index == 0>
{
public:
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<Section, Input, Render>(desc); }
    Fini::Result react(const Input&) { return Fini::Result::handled(); }
    Fini::Result react(const Render&) { return Fini::Result::handled(); }
};

template <class Parent, unsigned Region, unsigned Index>
class Leaf : public Fini::StateImpl<Parent, Leaf<Parent, Region, Index>, Region, Index == 0>
{
public:
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<Leaf, Input, Render, Update>(desc); }
    Fini::Result react(const Input&) { return Fini::Result::unhandled(); }
    Fini::Result react(const Render&) { return Fini::Result::unhandled(); }
    Fini::Result react(const Update& update)
    {
        elapsed_ += update.dt;
        benchmark::DoNotOptimize(elapsed_);
        return Fini::Result::handled();
    }

private:
    float elapsed_ = 0.0f;
};

template <class S>
struct SectionWithLeaves
{
    Fini::StateRegistration<S> section;
    Fini::StateRegistration<Leaf<S, 0, 0>> leaf00;
    Fini::StateRegistration<Leaf<S, 0, 1>> leaf01;
    Fini::StateRegistration<Leaf<S, 1, 0>> leaf10;
    Fini::StateRegistration<Leaf<S, 1, 1>> leaf11;
};

const Fini::StateRegistration<BenchRoot> rootRegistration;
const SectionWithLeaves<Section<0, 0>> section00;
const SectionWithLeaves<Section<0, 1>> section01;
const SectionWithLeaves<Section<1, 0>> section10;
const SectionWithLeaves<Section<1, 1>> section11;
const SectionWithLeaves<Section<2, 0>> section20;
const SectionWithLeaves<Section<2, 1>> section21;

// The top state, three sections and two leaves in each.
constexpr int kActiveStates = 1 + kRootRegions + 2 * kRootRegions;

void BM_Engine_dispatch(benchmark::State& state)
{
    Fini::Fsm fsm(&BenchRoot::getStateDescriptor());
    fsm.start();
    for (auto _ : state)
        fsm.processEvent(Update(0.016f));
    state.SetItemsProcessed(state.iterations());
    state.counters["states visited"] = kActiveStates;
}
BENCHMARK(BM_Engine_dispatch);

// Baseline: one virtual call per active state, leaves handling, inner states not.
struct Handler
{
    virtual ~Handler() = default;
    virtual bool handle(const Update& update) = 0;
};
struct InnerHandler : Handler
{
    bool handle(const Update&) override { return false; }
};
struct LeafHandler : Handler
{
    bool handle(const Update& update) override
    {
        elapsed_ += update.dt;
        benchmark::DoNotOptimize(elapsed_);
        return true;
    }
    float elapsed_ = 0.0f;
};

void BM_Bare_dispatch(benchmark::State& state)
{
    std::vector<std::unique_ptr<Handler>> handlers;
    handlers.push_back(std::make_unique<InnerHandler>());
    for (unsigned section = 0; section < kRootRegions; ++section)
    {
        handlers.push_back(std::make_unique<LeafHandler>());
        handlers.push_back(std::make_unique<LeafHandler>());
        handlers.push_back(std::make_unique<InnerHandler>());
    }
    for (auto _ : state)
    {
        const Update update(0.016f);
        for (const auto& handler : handlers)
            benchmark::DoNotOptimize(handler->handle(update));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["states visited"] = static_cast<double>(handlers.size());
}
BENCHMARK(BM_Bare_dispatch);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"dispatch", "BM_Engine_dispatch", "BM_Bare_dispatch"}}, 15);
}
