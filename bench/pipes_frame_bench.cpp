// One frame of the pipes' animation: every switch node turning toward its
// angle and every pipe's water fading over its subtree, beside a plain loop
// doing the same turns and fades on the same nodes. Every 40 frames,
// outside the timing, each switch and each water is sent the other way.
#include "bench/baseline_ratio.h"

#include "game/src/spec/minigames/26_pipes/fsm/pipes_animation.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/math/quaternion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using FsmStates::LocationStates::Puzzles::Pipes::PipesAnimation;

// At this step a switch turns 3 / 60 = 0.05 per frame and a water fades 2 / 60, about 0.033, per
// frame.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTurnEvery = 40;
constexpr float kTurnSpeed = 3.0f;
constexpr float kFadeSpeed = 2.0f;
constexpr float kClosed = 1.5707964f;

// A switch node and a water subtree (a stream of drops, each with its splash) per pipe.
class PipesScene
{
public:
    // Index i means the same pipe in both lists, which the movers rely on when they handle a
    // switch and its water in one pass. Each water is a group node over 4 drops with 4 splashes,
    // so one fade has 9 nodes to cover; 48 pipes make 432 of them.
    explicit PipesScene(int pipes) : scene_("bench", 1024, 768)
    {
        for (int i = 0; i < pipes; ++i)
        {
            switches_.push_back(&object(scene_.getWorld(), "switch"));
            SceneNode& water = *scene_.createNode(CrcString("water"));
            scene_.getWorld().attachChild(water);
            // The inner call makes the drop under the water and returns it as the parent of the
            // splash, so the subtree is two levels deep.
            for (int drop = 0; drop < 4; ++drop)
                object(object(water, "drop"), "splash");
            waters_.push_back(&water);
        }
    }

    const std::vector<SceneNode*>& switches() const { return switches_; }
    const std::vector<SceneNode*>& waters() const { return waters_; }

private:
    SceneObject2d& object(SceneNode& parent, const char* name)
    {
        SceneObject2d& made = *scene_.createObject2d(CrcString(name));
        parent.attachChild(made);
        made.setSize(20.0f, 40.0f);
        return made;
    }

    Scene2d scene_;
    std::vector<SceneNode*> switches_;
    std::vector<SceneNode*> waters_;
};

// Drives the engine's animation through the same turn, frame, angle and opacity calls that
// BarePipes offers, so runFrames and sameFrames can use either one.
class EnginePipes
{
public:
    // Starts at angle 0 and opacity 1, the state that closed_ == false stands for and the one
    // BarePipes starts from.
    explicit EnginePipes(const PipesScene& scene) : animation_(scene.switches(), scene.waters())
    {
        for (std::size_t i = 0; i < scene.switches().size(); ++i)
        {
            animation_.startSwitch(i, 0.0f, kTurnSpeed);
            animation_.startWater(i, 1.0f, kFadeSpeed);
        }
    }

    // Only the targets change here; the values move in the following calls of frame.
    void turn()
    {
        closed_ = !closed_;
        for (std::size_t i = 0; i < animation_.getSwitchCount(); ++i)
        {
            animation_.retargetSwitch(i, closed_ ? kClosed : 0.0f);
            animation_.retargetWater(i, closed_ ? 0.0f : 1.0f);
        }
    }

    void frame() { animation_.step(kFrame); }

    float angle(std::size_t i) const { return animation_.getSwitchAngle(i).current_.x; }
    float opacity(std::size_t i) const { return animation_.getWaterOpacity(i).current_.x; }

private:
    PipesAnimation animation_;
    bool closed_ = false;
};

// The same turns and fades written out: each value steps toward its target
// at its speed and stops there.
class BarePipes
{
public:
    // Keeps a reference to the scene, so the scene must outlive this object.
    explicit BarePipes(const PipesScene& scene) : scene_(scene)
    {
        for (std::size_t i = 0; i < scene.switches().size(); ++i)
            values_.push_back({0.0f, 0.0f, 1.0f, 1.0f});
    }

    void turn()
    {
        closed_ = !closed_;
        for (Values& values : values_)
        {
            values.angleTarget = closed_ ? kClosed : 0.0f;
            values.opacityTarget = closed_ ? 0.0f : 1.0f;
        }
    }

    // The rotation and the opacity are written to the nodes on every frame, also once a value has
    // reached its target.
    void frame()
    {
        for (std::size_t i = 0; i < values_.size(); ++i)
        {
            Values& values = values_[i];
            values.angle = toward(values.angle, values.angleTarget, kTurnSpeed * kFrame);
            scene_.switches()[i]->setRotation(Quaternion::fromRotationZ(values.angle));
            values.opacity = toward(values.opacity, values.opacityTarget, kFadeSpeed * kFrame);
            scene_.waters()[i]->setRenderableOpacityRecursive(values.opacity);
        }
    }

    float angle(std::size_t i) const { return values_[i].angle; }
    float opacity(std::size_t i) const { return values_[i].opacity; }

private:
    struct Values
    {
        float angle;
        float angleTarget;
        float opacity;
        float opacityTarget;
    };

    // The clamp prevents overshoot: from 0.98 toward 1 with a step of 0.033, min(1.013, 1) gives
    // 1. A value already at its target takes the second branch and stays there. The step must not
    // be negative.
    static float toward(float value, float target, float step)
    {
        return value < target ? std::min(value + step, target) : std::max(value - step, target);
    }

    const PipesScene& scene_;
    std::vector<Values> values_;
    bool closed_ = false;
};

// Needs at least one pipe, because opacity(0) is read at the end.
template <class Pipes>
void runFrames(benchmark::State& state, int pipeCount)
{
    const PipesScene scene(pipeCount);
    Pipes pipes(scene);
    int frames = 0;
    for (auto _ : state)
    {
        pipes.frame();
        // Retargeting happens after frames 40, 80 and so on, with the clock paused, so the loop
        // over all pipes in turn is not charged to the frame.
        if (++frames % kTurnEvery == 0)
        {
            state.PauseTiming();
            pipes.turn();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(pipes.opacity(0));
}

// One function per size: the ratios pair benchmarks by function name.
void BM_Engine_PipesFrame3(benchmark::State& state)
{
    runFrames<EnginePipes>(state, 3);
}
void BM_Bare_PipesFrame3(benchmark::State& state)
{
    runFrames<BarePipes>(state, 3);
}
void BM_Engine_PipesFrame12(benchmark::State& state)
{
    runFrames<EnginePipes>(state, 12);
}
void BM_Bare_PipesFrame12(benchmark::State& state)
{
    runFrames<BarePipes>(state, 12);
}
void BM_Engine_PipesFrame48(benchmark::State& state)
{
    runFrames<EnginePipes>(state, 48);
}
void BM_Bare_PipesFrame48(benchmark::State& state)
{
    runFrames<BarePipes>(state, 48);
}
BENCHMARK(BM_Engine_PipesFrame3);
BENCHMARK(BM_Bare_PipesFrame3);
BENCHMARK(BM_Engine_PipesFrame12);
BENCHMARK(BM_Bare_PipesFrame12);
BENCHMARK(BM_Engine_PipesFrame48);
BENCHMARK(BM_Bare_PipesFrame48);

// A baseline that moved otherwise would time other work: both must agree
// on every switch and water through two turns.
bool sameFrames()
{
    // One scene for each mover, so neither writes to the nodes of the other.
    const PipesScene engineScene(12);
    const PipesScene bareScene(12);
    EnginePipes engine(engineScene);
    BarePipes bare(bareScene);
    // 120 frames: the first 40 stay at the start values, 41 to 80 close and 81 to 120 open again.
    // The turn after frame 120 is not followed by a frame.
    for (int frame = 1; frame <= 3 * kTurnEvery; ++frame)
    {
        engine.frame();
        bare.frame();
        // The tolerance lets rounding differ but is far below one step (0.05 or 0.033), so a mover
        // that lags by a single frame is caught.
        for (std::size_t i = 0; i < 12; ++i)
            if (std::abs(engine.angle(i) - bare.angle(i)) > 1e-4f ||
                std::abs(engine.opacity(i) - bare.opacity(i)) > 1e-4f)
            {
                std::fprintf(stderr, "baseline differs from the pipes at frame %d, pipe %zu\n", frame, i);
                return false;
            }
        if (frame % kTurnEvery == 0)
        {
            engine.turn();
            bare.turn();
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    GlobalConfig::initialize(false, false);
    // A mismatch ends the program with status 1 before anything is timed.
    if (!sameFrames())
        return 1;
    // Each row holds the ratio's label, the engine function and its baseline. The names must match
    // the registered functions above, so renaming one means changing its string here.
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"pipes_frame_3", "BM_Engine_PipesFrame3", "BM_Bare_PipesFrame3"},
                                          {"pipes_frame_12", "BM_Engine_PipesFrame12", "BM_Bare_PipesFrame12"},
                                          {"pipes_frame_48", "BM_Engine_PipesFrame48", "BM_Bare_PipesFrame48"}},
                                         9);
}
