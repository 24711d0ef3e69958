// Nodes each playing a looped three-member animation set (position,
// rotation, opacity), advanced and applied by their controllers, beside a
// plain loop doing the same key walks and interpolation into plain structs.
// Both count heap allocations per frame.
#include "bench/baseline_ratio.h"

#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/scalar_functions.h"
#include "engine/internals/math/sphere.h"
#include "engine/internals/math/vector3.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

namespace
{
// Counts calls of the replaced operator new in the whole program, so readers take differences.
// Relaxed order is enough for a plain count that guards no other data.
std::atomic<std::uint64_t> allocations{0};
}

// Replaces the global allocation function; the standard array form forwards here and is counted
// too. A size of 0 asks malloc for 1 byte, because malloc(0) may return null, which would be taken
// for failure.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The replaced new above takes its memory from malloc, so free is the match;
// g++ cannot see that through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

// The compiler may call the sized form instead of the plain one, so both have to end in free. The
// size is not needed.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

// All three tracks end at 2 s but have their inner keys at different times, so their cursors
// change segment in different frames. The positions go round a square back to the start, while the
// angle jumps from 3 to 0 at the wrap.
const float kPositionTimes[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
const Vector3 kPositions[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
const float kRotationTimes[] = {0.0f, 1.0f, 2.0f};
const float kAngles[] = {0.0f, 1.5f, 3.0f};
const float kAlphaTimes[] = {0.0f, 0.7f, 1.4f, 2.0f};
const float kAlphas[] = {1.0f, 0.2f, 0.8f, 1.0f};

// Draws nothing, with zero subsets and a default box and sphere. It is there to give the opacity
// track a renderable to write to, whose value sameValues() reads back.
class OpacityComponent : public RenderableComponent
{
public:
    const Aabb& getWorldAabb() const override { return box_; }
    const Sphere& getWorldSphere() const override { return sphere_; }
    SceneNodeComponent* clone() const override { return new OpacityComponent(*this); }
    void renderSubset(uint32_t) override {}
    uint32_t getNumSubsets() const override { return 0; }
    MaterialInst* getSubsetMaterial(uint32_t) const override { return nullptr; }

private:
    Aabb box_;
    Sphere sphere_;
};

// N is deduced from both arrays, so times and values of different lengths do not compile. The
// times are absolute, counted from the start of the track.
template <class Keys, class T, std::size_t N>
boost::intrusive_ptr<Keys> makeKeys(const float (&times)[N], const T (&values)[N])
{
    boost::intrusive_ptr<Keys> keys = new Keys;
    keys->setInterpolator(AnimationKeysInterpolatorLinear<T>::instance());
    for (std::size_t i = 0; i < N; ++i)
        keys->insertKey(values[i], times[i], false);
    return keys;
}

class EngineNodes
{
public:
    // One animation set is shared by all the nodes; each node gets its own instance of it, with
    // its own time.
    explicit EngineNodes(int count)
    {
        // The static initialiser runs once for the program, although the comparison and the
        // benchmarks each build EngineNodes objects of their own.
        static const bool quiet = [] {
            GlobalConfig::initialize(false, false);
            return true;
        }();
        (void)quiet;
        Quaternion rotations[3];
        for (int i = 0; i < 3; ++i)
            rotations[i] = Quaternion::fromRotationZ(kAngles[i]);
        SceneNodeAnimationSetPtr set = new SceneNodeAnimationSet(CrcString("bench"));
        set->addAnimation(makeKeys<AnimationKeysVector3>(kPositionTimes, kPositions), 0, true, 0.0f, 1.0f,
                          &SceneNodePositionAnimationApplier::instance());
        set->addAnimation(makeKeys<AnimationKeysQuaternion>(kRotationTimes, rotations), 0, true, 0.0f, 1.0f,
                          &SceneNodeRotationAnimationApplier::instance());
        set->addAnimation(makeKeys<AnimationKeysFloat>(kAlphaTimes, kAlphas), 0, true, 0.0f, 1.0f,
                          &SceneNodeRenderableOpacityAnimationApplier::instance());
        set->setLooped(true);
        nodes_.reserve(count);
        for (int i = 0; i < count; ++i)
        {
            SceneNode* node = scene_.createNode("node");
            scene_.getWorld().attachChild(*node);
            node->attachComponent(new OpacityComponent);
            SceneNodeAnimationSetInstPtr instance = set->createInst(*node, nullptr);
            // Spreads the starting times over 120 frames: node 30 starts at 0.5 s, node 119 at
            // about 1.98 s, and node 120 at 0 again. The nodes then cross keys and wrap in
            // different frames, which evens out the work. BareNodes uses the same formula.
            instance->setTime(float(i % 120) * kFrame);
            node->getAnimationController().addAnimationSet(instance, 1.0f);
            node->getAnimationController().playAnimationSet(set.get(), true);
            nodes_.push_back(node);
        }
    }

    // Updates the controllers alone; the scene itself is not updated here.
    void frame()
    {
        for (SceneNode* node : nodes_)
            node->getAnimationController().update(kFrame);
    }

    // A value for the benchmark to consume, so that the updates cannot be dropped as unused. It
    // needs at least one node.
    float probe() const { return nodes_.back()->getPosition().x; }
    const std::vector<SceneNode*>& nodes() const { return nodes_; }

private:
    Scene scene_{"bench"};
    std::vector<SceneNode*> nodes_;
};

// The same work by hand, with the engine's arithmetic so that the values
// agree to the bit: per node the set's time, wrapped at the set's length;
// per track a cursor (the key it heads for, the time since the key before,
// the time walked) moved forward segment by segment, each segment left
// 0.001 s before its end, back to the first key when the time went back;
// then a linear blend of the two keys around it. Like the engine's node it
// marks itself changed, and keeps its opacity within 0..1.
class BareNodes
{
public:
    struct Cursor
    {
        // The key being headed for. At 0 the track has not left its start; at the number of keys
        // it has run past its end.
        std::uint32_t index = 0;
        float localTime = 0.0f;
        float time = 0.0f;
    };
    struct Node
    {
        float time = 0.0f;
        Cursor position, rotation, alpha;
        Vector3 positionValue;
        Quaternion rotationValue;
        float alphaValue = 1.0f;
        bool dirty = true;
    };

    explicit BareNodes(int count) : nodes_(std::size_t(count))
    {
        Quaternion rotations[3];
        for (int i = 0; i < 3; ++i)
            rotations[i] = Quaternion::fromRotationZ(kAngles[i]);
        positions_ = Track<Vector3, 5>(kPositionTimes, kPositions);
        rotations_ = Track<Quaternion, 3>(kRotationTimes, rotations);
        alphas_ = Track<float, 4>(kAlphaTimes, kAlphas);
        // The set is as long as its longest track, here 2 s for all three.
        length_ = std::max({positions_.length, rotations_.length, alphas_.length});
        for (int i = 0; i < count; ++i)
            moveTo(nodes_[std::size_t(i)], float(i % 120) * kFrame);
    }

    void frame()
    {
        for (Node& node : nodes_)
            moveTo(node, node.time + kFrame);
    }

    float probe() const { return nodes_.back().positionValue.x; }
    const std::vector<Node>& nodes() const { return nodes_; }

private:
    template <class T, std::size_t N>
    struct Track
    {
        Track() = default;
        // Key steps as the engine's key list derives them from absolute times.
        Track(const float (&times)[N], const T (&keyValues)[N])
        {
            for (std::size_t i = 0; i < N; ++i)
            {
                // Subtracts the earlier steps one at a time instead of taking times[i] - times[i -
                // 1], since the rounding has to come out as the engine's does. Times 0, 0.7, 1.4,
                // 2 give steps of about 0, 0.7, 0.7, 0.6, and length is the sum of those rounded
                // steps.
                float remaining = times[i];
                for (std::size_t k = 0; k < i; ++k)
                    remaining -= steps[k];
                steps[i] = remaining;
                values[i] = keyValues[i];
                length += remaining;
            }
        }

        // Moves the cursor to time x and blends the keys around it. The cursor must belong to this
        // track and keeps its place between calls, so a normal frame walks few or no segments.
        T valueAt(Cursor& cursor, float x) const
        {
            if (x > length)
                x = Math::periodicMod(x, length);
            if (x != cursor.time)
            {
                float a = x - cursor.time;
                // Time went back, as it does after a wrap, so the walk starts again from the first
                // key with the whole of x to cover.
                if (a < 0.0f)
                {
                    cursor = Cursor{};
                    a = x;
                }
                while (cursor.index < N)
                {
                    // What is left of the segment, less the 0.001 s. The first key has step 0, so
                    // e is -0.001 and passing it adds 0.001 to a. For x = 0.25 on the position
                    // track, a becomes 0.251, the next e is 0.499, and the cursor stops at index 1
                    // with localTime 0.251 and time 0.25. The blend factor is then 0.251 / 0.5 =
                    // 0.502.
                    const float e = (steps[cursor.index] - 0.001f) - cursor.localTime;
                    if (e > a)
                    {
                        cursor.localTime += a;
                        cursor.time += a;
                        break;
                    }
                    a -= e;
                    ++cursor.index;
                    cursor.time += e;
                    cursor.localTime = 0.0f;
                }
                // Past the last key the time is set to the full length, so a smaller x on the next
                // call counts as going back and restarts the walk.
                if (cursor.index == N)
                {
                    cursor.localTime = 0.0f;
                    cursor.time = length;
                }
            }
            // At the start there is no earlier key to blend from, and past the end no later one,
            // so the nearest key's value is used as it is.
            if (cursor.index == 0)
                return values[0];
            if (cursor.index >= N)
                return values[N - 1];
            const float step = steps[cursor.index];
            // Two keys at the same time give a step of 0; the later key then counts in full and
            // the division by zero is avoided.
            const float f = step == 0.0f ? 1.0f : cursor.localTime / step;
            return blend(values[cursor.index - 1], values[cursor.index], f);
        }

        T values[N];
        float steps[N] = {};
        float length = 0.0f;
    };

    // Overloads let valueAt() pick the blend by the track's type. The form a * (1 - f) + b * f is
    // not rounded like a + (b - a) * f, so rewriting it could break the bit-exact comparison.
    static Vector3 blend(const Vector3& a, const Vector3& b, float f) { return a * (1.0f - f) + b * f; }
    static float blend(float a, float b, float f) { return a * (1.0f - f) + b * f; }
    static Quaternion blend(const Quaternion& a, const Quaternion& b, float f) { return Quaternion::slerp(a, b, f); }

    // Stores the wrapped time, so it stays within the set's length however many frames are run. A
    // time exactly equal to the length is not wrapped.
    void moveTo(Node& node, float time) const
    {
        if (time > length_)
            time = Math::periodicMod(time, length_);
        node.time = time;
        node.positionValue = positions_.valueAt(node.position, time);
        node.rotationValue = rotations_.valueAt(node.rotation, time);
        const float alpha = alphas_.valueAt(node.alpha, time);
        node.alphaValue = alpha > 1.0f ? 1.0f : (alpha < 0.0f ? 0.0f : alpha);
        node.dirty = true;
    }

    std::vector<Node> nodes_;
    Track<Vector3, 5> positions_;
    Track<Quaternion, 3> rotations_;
    Track<float, 4> alphas_;
    float length_ = 0.0f;
};

// Shared by both sides, so that they are warmed up, counted and consumed in the same way. Nodes
// needs a constructor taking a count, frame() and probe().
template <class Nodes>
void runFrames(benchmark::State& state, int count)
{
    Nodes nodes(count);
    // Ten frames before the measurement keep allocations made on first use out of the count.
    for (int i = 0; i < 10; ++i)
        nodes.frame();
    const std::uint64_t before = allocations.load();
    std::uint64_t frames = 0;
    for (auto _ : state)
    {
        nodes.frame();
        benchmark::DoNotOptimize(nodes.probe());
        ++frames;
    }
    // The counter was read after construction and warm-up, so the difference covers the timed
    // loop. The check avoids dividing by zero if no frame ran.
    state.counters["allocs_per_frame"] = frames ? double(allocations.load() - before) / double(frames) : 0.0;
    state.SetItemsProcessed(std::int64_t(state.iterations()) * count);
}

void BM_Engine_AnimationUpdate1000(benchmark::State& state)
{
    runFrames<EngineNodes>(state, 1000);
}
BENCHMARK(BM_Engine_AnimationUpdate1000);

void BM_Bare_AnimationUpdate1000(benchmark::State& state)
{
    runFrames<BareNodes>(state, 1000);
}
BENCHMARK(BM_Bare_AnimationUpdate1000);

void BM_Engine_AnimationUpdate10000(benchmark::State& state)
{
    runFrames<EngineNodes>(state, 10000);
}
BENCHMARK(BM_Engine_AnimationUpdate10000);

void BM_Bare_AnimationUpdate10000(benchmark::State& state)
{
    runFrames<BareNodes>(state, 10000);
}
BENCHMARK(BM_Bare_AnimationUpdate10000);
// A baseline that computed other values would time other work: both run
// long enough to wrap every track a few times and must agree on every node.
bool sameValues()
{
    constexpr int kNodes = 240;
    EngineNodes engine(kNodes);
    BareNodes bare(kNodes);
    for (int frame = 0; frame < 500; ++frame)
    {
        engine.frame();
        bare.frame();
        for (int i = 0; i < kNodes; ++i)
        {
            const SceneNode& node = *engine.nodes()[std::size_t(i)];
            const BareNodes::Node& expected = bare.nodes()[std::size_t(i)];
            // The constructor attaches an OpacityComponent to the node, and the unchecked cast
            // relies on it being at the front of the list.
            const auto& opacity = static_cast<const RenderableComponent&>(*node.getComponents().front());
            // Values are compared exactly, without a tolerance, so a change in the order of the
            // arithmetic on either side can make this fail.
            if (!(node.getPosition() == expected.positionValue) || !(node.getRotation() == expected.rotationValue) ||
                opacity.getOpacity() != expected.alphaValue || node.isDirty() != expected.dirty)
            {
                std::fprintf(stderr, "baseline differs from the engine at frame %d, node %d\n", frame, i);
                return false;
            }
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        // Runs before any timing; a mismatch ends the program with 1 and no ratio is printed.
        if (!sameValues())
            return 1;
        return BaselineRatio::runInterleaved(
            argc, argv,
            {{"animation_update_1000", "BM_Engine_AnimationUpdate1000", "BM_Bare_AnimationUpdate1000"},
             {"animation_update_10000", "BM_Engine_AnimationUpdate10000", "BM_Bare_AnimationUpdate10000"}},
            9);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "animation_update_bench: %s\n", error.what());
        return 1;
    }
}
