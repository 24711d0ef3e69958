// The bolt-bar lock's per-frame work: the lock-pick's slide between slots
// stepped with frame times from 1/60 s up to 1 s, each slide started anew
// once it ends, beside a plain loop doing the same spring steps; and the
// opened lock's timeline of flashes and the bolt bar's move over its seven
// actions, beside a plain loop applying the same actions to the same nodes.
// Prints "ratio bolt_bar_slide ..." and "ratio bolt_bar_timeline ..." (see
// baseline_ratio.h).
#include "bench/baseline_ratio.h"

#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/lockpick_slide.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/solved_timeline.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/global_config.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using FsmStates::LocationStates::Puzzles::OpeningBoltBarLock::LockpickSlide;
using FsmStates::LocationStates::Puzzles::OpeningBoltBarLock::SolvedTimeline;
using FsmStates::LocationStates::Puzzles::OpeningBoltBarLock::TimedNodeAction;

constexpr std::array<float, 6> kFrameTimes{1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.25f, 0.5f, 1.0f};
constexpr std::array<float, 3> kSlotX{407.0f, 507.0f, 607.0f};
constexpr float kFrame = 1.0f / 60.0f;
// Past the timeline's last action (3.05 s), so every action runs its share.
constexpr int kTimelineFrames = 200;

// The same spring as the slide, stepped in at most 0.033 s, ending the first
// time it reaches or passes its target.
class BareSlide
{
public:
    void start(float x, float target)
    {
        position_ = x;
        target_ = target;
        moving_ = true;
        direction_ = target > x ? 1 : -1;
    }

    bool isMoving() const { return moving_; }

    float step(float dt)
    {
        while (dt > 0.0f)
        {
            const float h = dt > 0.033f ? 0.033f : dt;
            const float force = (target_ - position_) * LockpickSlide::stiffness - velocity_ * LockpickSlide::damping;
            velocity_ += force * h / LockpickSlide::mass;
            position_ += velocity_ * h;
            dt -= h;
        }
        if ((direction_ > 0 && target_ <= position_) || (direction_ < 0 && target_ >= position_))
        {
            moving_ = false;
            position_ = target_;
            velocity_ = 0.0f;
            return target_;
        }
        return position_;
    }

private:
    float position_ = 0.0f;
    float velocity_ = 0.0f;
    float target_ = 0.0f;
    int direction_ = 1;
    bool moving_ = false;
};

// From slot to slot, each frame of the next frame time.
template <class Slide>
class Slides
{
public:
    float frame()
    {
        if (!slide_.isMoving())
        {
            slot_ = (slot_ + 1) % kSlotX.size();
            slide_.start(x_, kSlotX[slot_]);
        }
        x_ = slide_.step(kFrameTimes[frame_++ % kFrameTimes.size()]);
        return x_;
    }

private:
    Slide slide_;
    std::size_t slot_ = 0;
    std::size_t frame_ = 0;
    float x_ = kSlotX[0];
};

template <class Slide>
void runSlides(benchmark::State& state)
{
    Slides<Slide> slides;
    float x = 0.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(x = slides.frame());
}

void BM_Engine_BoltBarSlide(benchmark::State& state)
{
    runSlides<LockpickSlide>(state);
}
BENCHMARK(BM_Engine_BoltBarSlide);

void BM_Bare_BoltBarSlide(benchmark::State& state)
{
    runSlides<BareSlide>(state);
}
BENCHMARK(BM_Bare_BoltBarSlide);

// The opened lock's nodes: four lightnings and the bolt bar.
class LockScene
{
public:
    LockScene() : scene_("bench", 1024, 768)
    {
        for (SceneNode*& node : nodes_)
        {
            node = scene_.createNode(CrcString("lightning"));
            scene_.getWorld().attachChild(*node);
        }
        reset();
    }

    void reset()
    {
        for (SceneNode* node : nodes_)
            node->setEnabled(false);
        nodes_[4]->setPosition(Vector3(380.0f, 204.0f, 12.0f));
    }

    SceneNode& node(std::size_t index) const { return *nodes_[index]; }

private:
    Scene2d scene_;
    std::array<SceneNode*, 5> nodes_{};
};

const Vector3 kTubeEnd(260.0f, 204.0f, 12.0f);

std::vector<TimedNodeAction> openingActions(const LockScene& scene)
{
    const Vector3 start = scene.node(4).getPosition();
    const float distance = (kTubeEnd - start).length();
    return {{&scene.node(0), 0.0f, true, std::nullopt, std::nullopt},
            {&scene.node(1), 1.0f, true, std::nullopt, true},
            {&scene.node(1), 1.05f, false, std::nullopt, false},
            {&scene.node(2), 1.05f, true, std::nullopt, std::nullopt},
            {&scene.node(3), 2.05f, true, std::nullopt, true},
            {&scene.node(3), 3.05f, false, std::nullopt, false},
            {&scene.node(4), 2.05f, std::nullopt, ValueChanger<Vector3>(start, kTubeEnd, distance), std::nullopt}};
}

class EngineTimeline
{
public:
    explicit EngineTimeline(LockScene& scene) : scene_(scene), timeline_(openingActions(scene)) {}

    void restart()
    {
        scene_.reset();
        timeline_ = SolvedTimeline(openingActions(scene_));
    }

    bool frame(bool sounding) { return timeline_.update(kFrame, sounding); }

private:
    LockScene& scene_;
    SolvedTimeline timeline_;
};

// The same actions written out over plain arrays: each node's switch times
// and the bar's straight move at its constant speed.
class BareTimeline
{
public:
    explicit BareTimeline(LockScene& scene) : scene_(scene) { restart(); }

    void restart()
    {
        scene_.reset();
        elapsed_ = 0.0f;
        tube_ = scene_.node(4).getPosition();
    }

    bool frame(bool sounding)
    {
        const float before = elapsed_;
        elapsed_ += kFrame;
        struct Switch
        {
            std::size_t node;
            float time;
            bool enabled;
            int sound; // -1: none
        };
        static constexpr Switch switches[] = {{0, 0.0f, true, -1},  {1, 1.0f, true, 1},  {1, 1.05f, false, 0},
                                              {2, 1.05f, true, -1}, {3, 2.05f, true, 1}, {3, 3.05f, false, 0}};
        for (const Switch& s : switches)
        {
            if (s.time > elapsed_)
                continue;
            scene_.node(s.node).setEnabled(s.enabled);
            if (s.sound >= 0)
                sounding = s.sound == 1;
        }
        if (elapsed_ >= 2.05f)
        {
            const float dt = 2.05f > before ? elapsed_ - 2.05f : kFrame;
            const Vector3 left = kTubeEnd - tube_;
            const float length = left.length();
            const float step = (kTubeEnd - Vector3(380.0f, 204.0f, 12.0f)).length() * dt;
            tube_ = length > step ? tube_ + left * (step / length) : kTubeEnd;
            scene_.node(4).setPosition(tube_);
        }
        return sounding;
    }

private:
    LockScene& scene_;
    float elapsed_ = 0.0f;
    Vector3 tube_;
};

template <class Timeline>
void runTimeline(benchmark::State& state)
{
    LockScene scene;
    Timeline timeline(scene);
    bool sounding = false;
    int frames = 0;
    for (auto _ : state)
    {
        sounding = timeline.frame(sounding);
        if (++frames % kTimelineFrames == 0)
        {
            state.PauseTiming();
            timeline.restart();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(sounding);
}

void BM_Engine_BoltBarTimeline(benchmark::State& state)
{
    runTimeline<EngineTimeline>(state);
}
BENCHMARK(BM_Engine_BoltBarTimeline);

void BM_Bare_BoltBarTimeline(benchmark::State& state)
{
    runTimeline<BareTimeline>(state);
}
BENCHMARK(BM_Bare_BoltBarTimeline);

// Baselines that did other work would time something else: each must agree
// with the game's pieces frame by frame.
bool sameWork()
{
    Slides<LockpickSlide> slides;
    Slides<BareSlide> bareSlides;
    for (int frame = 0; frame < 600; ++frame)
        if (std::abs(slides.frame() - bareSlides.frame()) > 1e-3f)
        {
            std::fprintf(stderr, "the bare slide differs from the lock's at frame %d\n", frame);
            return false;
        }
    LockScene engineScene;
    LockScene bareScene;
    EngineTimeline timeline(engineScene);
    BareTimeline bare(bareScene);
    bool engineSound = false;
    bool bareSound = false;
    for (int frame = 0; frame < kTimelineFrames; ++frame)
    {
        engineSound = timeline.frame(engineSound);
        bareSound = bare.frame(bareSound);
        const Vector3 tube = engineScene.node(4).getPosition() - bareScene.node(4).getPosition();
        if (engineSound != bareSound || tube.length() > 1e-3f ||
            engineScene.node(1).isEnabled() != bareScene.node(1).isEnabled() ||
            engineScene.node(3).isEnabled() != bareScene.node(3).isEnabled())
        {
            std::fprintf(stderr, "the bare timeline differs from the lock's at frame %d\n", frame);
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    GlobalConfig::initialize(false, false);
    if (!sameWork())
        return 1;
    return BaselineRatio::runInterleaved(
        argc, argv,
        {{"bolt_bar_slide", "BM_Engine_BoltBarSlide", "BM_Bare_BoltBarSlide"},
         {"bolt_bar_timeline", "BM_Engine_BoltBarTimeline", "BM_Bare_BoltBarTimeline"}},
        9);
}
