// One frame of thirty spare-parts pairs fading out after they were completed:
// each pair's step (the end of a shake looked for, the fade advanced, both
// chosen looks given the opacity, parts and looks shown or hidden) beside a
// plain loop doing the same fades on the same scene objects. The fades start
// again every 50 frames, outside the timing, before any has ended.
#include "bench/baseline_ratio.h"

#include "game/src/spec/minigames/01_spare_parts_box/fsm/fsm_pz01_pair.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using FsmStates::LocationStates::Puzzles::SparePartsBox::Pair;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRestartEvery = 50;
constexpr char kShake[] = R"(<animation_set looped="0">
  <animation applier="position" priority="1" weight="1" start="0" looped="0" type="keys">
    <keys type="vector3"><vector3><key time="0">0 0 0</key><key time="0.25">6 0 0</key><key time="0.5">0 0 0</key></vector3></keys>
  </animation>
</animation_set>)";

// The scene objects of the pairs, as the box's setup leaves them.
class PairScene
{
public:
    explicit PairScene(int pairs) : scene_("bench", 1024, 768)
    {
        for (int i = 0; i < pairs; ++i)
            parts_.push_back({part(i), part(i)});
    }

    std::array<Pair::Part, 2> partsOf(int pair) const { return parts_[std::size_t(pair)]; }
    std::size_t pairCount() const { return parts_.size(); }

private:
    Pair::Part part(int index)
    {
        SceneObject2d& node = object(index);
        return {&node, &object(index), &particleNode(), &particleNode(), {}};
    }

    SceneObject2d& object(int index)
    {
        SceneObject2d& object = *scene_.createObject2d(CrcString("part"));
        scene_.getWorld().attachChild(object);
        object.setPosition(Vector3(float(index * 30 % 1000), float(index * 17 % 700), -1.0f));
        object.setSize(120.0f, 60.0f);
        return object;
    }

    SceneNode& particleNode()
    {
        SceneNode& node = *scene_.createNode(CrcString("right_particles_node1"));
        scene_.getWorld().attachChild(node);
        return node;
    }

    Scene2d scene_;
    std::vector<std::array<Pair::Part, 2>> parts_;
};

const AnimationSetMan::SetPtr& shake()
{
    static const AnimationSetMan::SetPtr set =
        AnimationSetMan::loadAnimationSetXml("bench_shake", kShake, std::strlen(kShake));
    return set;
}

// The box's pairs, all vanishing.
class EnginePairs
{
public:
    explicit EnginePairs(const PairScene& scene) : scene_(scene) { restart(); }

    void restart()
    {
        for (const std::unique_ptr<Pair>& pair : pairs_)
            pair->removeAnimations();
        pairs_.clear();
        for (std::size_t i = 0; i < scene_.pairCount(); ++i)
        {
            const std::array<Pair::Part, 2> parts = scene_.partsOf(int(i));
            pairs_.push_back(std::make_unique<Pair>(parts[0], parts[1], shake()));
            pairs_.back()->startVanishing();
        }
    }

    void frame()
    {
        for (const std::unique_ptr<Pair>& pair : pairs_)
            pair->update(kFrame);
    }

    float opacity(std::size_t pair) const { return pairs_[pair]->getOpacity(); }

private:
    const PairScene& scene_;
    std::vector<std::unique_ptr<Pair>> pairs_;
};

// The same fades written out: the opacity falls at one per second to zero,
// both looks take it and stay shown over hidden parts until it is gone.
class BarePairs
{
public:
    explicit BarePairs(const PairScene& scene)
    {
        for (std::size_t i = 0; i < scene.pairCount(); ++i)
            pairs_.push_back({scene.partsOf(int(i)), 1.0f});
        restart();
    }

    void restart()
    {
        for (Fade& fade : pairs_)
        {
            fade.opacity = 1.0f;
            for (Pair::Part& part : fade.parts)
            {
                part.node->setVisible(false);
                part.chosenLook->setVisible(true);
                part.chosenLook->setAlphaBase(1.0f);
                ParticleMesh::setEmittingRecursive(*part.rightParticles, true);
            }
        }
    }

    void frame()
    {
        for (Fade& fade : pairs_)
        {
            if (!(fade.opacity > 0.0f))
                continue;
            fade.opacity = std::max(fade.opacity - kFrame, 0.0f);
            for (Pair::Part& part : fade.parts)
            {
                part.chosenLook->setAlphaBase(fade.opacity);
                part.node->setVisible(false);
                part.chosenLook->setVisible(fade.opacity > 0.0f);
                if (fade.opacity == 0.0f)
                    ParticleMesh::setEmittingRecursive(*part.rightParticles, false);
            }
        }
    }

    float opacity(std::size_t pair) const { return pairs_[pair].opacity; }

private:
    struct Fade
    {
        std::array<Pair::Part, 2> parts;
        float opacity;
    };
    std::vector<Fade> pairs_;
};

template <class Pairs>
void runFrames(benchmark::State& state)
{
    const PairScene scene(int(state.range(0)));
    Pairs pairs(scene);
    int frames = 0;
    for (auto _ : state)
    {
        pairs.frame();
        if (++frames % kRestartEvery == 0)
        {
            state.PauseTiming();
            pairs.restart();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(pairs.opacity(0));
}

void BM_Engine_SparePartsFade(benchmark::State& state)
{
    runFrames<EnginePairs>(state);
}
BENCHMARK(BM_Engine_SparePartsFade)->Arg(30);

void BM_Bare_SparePartsFade(benchmark::State& state)
{
    runFrames<BarePairs>(state);
}
BENCHMARK(BM_Bare_SparePartsFade)->Arg(30);

// A baseline that faded otherwise would time other work: both must agree on
// every pair's opacity through a whole fade.
bool sameFades()
{
    const PairScene engineScene(30);
    const PairScene bareScene(30);
    EnginePairs engine(engineScene);
    BarePairs bare(bareScene);
    for (int frame = 0; frame < 70; ++frame)
    {
        engine.frame();
        bare.frame();
        for (std::size_t i = 0; i < 30; ++i)
            if (std::abs(engine.opacity(i) - bare.opacity(i)) > 1e-5f)
            {
                std::fprintf(stderr, "baseline differs from the box at frame %d, pair %zu\n", frame, i);
                return false;
            }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    GlobalConfig::initialize(false, false);
    if (!sameFades())
        return 1;
    return BaselineRatio::runInterleaved(
        argc, argv, {{"spare_parts_fade_30", "BM_Engine_SparePartsFade", "BM_Bare_SparePartsFade"}}, 9);
}
