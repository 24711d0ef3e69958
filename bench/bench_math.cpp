// The fast normalisation beside plain code normalising by the exact square
// root, and track evaluation beside a plain evaluator of the same five keys,
// on the same data with the same time stepping.
//
// BM_Engine_<path> is the engine, BM_Bare_<path> its baseline. Repetitions run
// interleaved in random order; the last lines give the ratios of the medians:
//   ratio math_<normalize|track_linear|track_hermite|track_bezier> wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "engine/internals/interp/track.h"
#include "engine/internals/math/vector3.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int vectorCount = 1024;

// The i-th sample vector; none is zero.
float sampleX(int i)
{
    // Runs from 0.5 to 16.5, so x alone keeps the length above zero and the baseline's division
    // finite. The periods 17, 5 and 11 share no factor, so a vector first repeats at index 935.
    return 0.5f + static_cast<float>(i % 17);
}
float sampleY(int i)
{
    return static_cast<float>(i % 5) - 2.0f;
}
float sampleZ(int i)
{
    return 0.25f * static_cast<float>(i % 11);
}

void BM_Engine_Normalize(benchmark::State& state)
{
    std::vector<Vector3> vectors;
    vectors.reserve(vectorCount);
    for (int i = 0; i < vectorCount; ++i)
        vectors.emplace_back(sampleX(i), sampleY(i), sampleZ(i));
    for (auto _ : state)
    {
        // Works in place: from the second pass on, the input is the previous pass's result, in the
        // baseline as well.
        for (Vector3& v : vectors)
            v.normalizeFast();
        // Letting the pointer escape and clobbering memory forces the results to be stored on
        // every pass, so the loop cannot be dropped as dead code.
        benchmark::DoNotOptimize(vectors.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * vectorCount);
}
BENCHMARK(BM_Engine_Normalize);

struct PlainVector
{
    float x, y, z;
};

void BM_Bare_Normalize(benchmark::State& state)
{
    std::vector<PlainVector> vectors;
    vectors.reserve(vectorCount);
    for (int i = 0; i < vectorCount; ++i)
        vectors.push_back({sampleX(i), sampleY(i), sampleZ(i)});
    for (auto _ : state)
    {
        for (PlainVector& v : vectors)
        {
            const float inverse = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            v.x *= inverse;
            v.y *= inverse;
            v.z *= inverse;
        }
        benchmark::DoNotOptimize(vectors.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * vectorCount);
}
BENCHMARK(BM_Bare_Normalize);

// Five keys a quarter apart, alternating between 0 and 1, with flat tangents.
constexpr int keyCount = 5;
float keyTime(int i)
{
    return static_cast<float>(i) * 0.25f;
}
float keyValue(int i)
{
    // Gives 0, 1, 0, 1, 0 over the five keys, so every segment rises or falls by one.
    return static_cast<float>(i % 2);
}
constexpr float tangentX = 0.1f;

float nextTime(float time)
{
    // Each sweep ends with one time at or past 1, where the last key lies, so the branch beyond
    // the end is taken once before time returns to 0.
    return time < 1.0f ? time + 0.001f : 0.0f;
}

void BM_Engine_Track(benchmark::State& state, std::int32_t type)
{
    Interp::Track track;
    for (int i = 0; i < keyCount; ++i)
    {
        Interp::TrackKey key;
        key.type_ = type;
        key.time_ = keyTime(i);
        // Equal in and out values keep the curve free of jumps at the keys.
        key.inValue_ = key.outValue_ = keyValue(i);
        key.inTangent_ = {-tangentX, 0.0f};
        key.outTangent_ = {tangentX, 0.0f};
        track.addKey(key);
    }
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(track.evaluate(time));
        time = nextTime(time);
    }
}
// The second argument becomes the suffix of the benchmark's name, as in BM_Engine_Track/Linear,
// which main uses to pair it.
BENCHMARK_CAPTURE(BM_Engine_Track, Linear, Interp::TrackKey::Linear);
BENCHMARK_CAPTURE(BM_Engine_Track, Hermite, Interp::TrackKey::Hermite);
BENCHMARK_CAPTURE(BM_Engine_Track, Bezier, Interp::TrackKey::Bezier);

// The baseline's curve: plain keys and the textbook formulas, no checks.
struct PlainKey
{
    std::int32_t type;
    float time, inValue, outValue;
    float inTangentX, inTangentY, outTangentX, outTangentY;
};

float plainHermite(const PlainKey& a, const PlainKey& b, float u)
{
    // The tangents are slopes over time; multiplying by the segment's length turns them into
    // slopes over u, which runs from 0 to 1. With flat tangents both are zero, and u = 0.5 gives
    // the mean of the two values.
    const float d = b.time - a.time;
    const float m0 = d * a.outTangentY / a.outTangentX;
    const float m1 = d * b.inTangentY / b.inTangentX;
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (2.0f * u3 - 3.0f * u2 + 1.0f) * a.outValue + (u3 - 2.0f * u2 + u) * m0 +
           (-2.0f * u3 + 3.0f * u2) * b.inValue + (u3 - u2) * m1;
}

// The cubic split at the midpoint of its inner control points into two
// quadratics, the one holding the time solved for its parameter.
float plainBezier(const PlainKey& a, const PlainKey& b, float u)
{
    const float d = b.time - a.time;
    // Tangents count in segment lengths here: between keys at 0 and 0.25, an x of 0.1 puts the
    // inner points at 0.025 and 0.225, and the midpoint at 0.125.
    const float c1Time = a.time + a.outTangentX * d, c1Value = a.outValue + a.outTangentY * d;
    const float c2Time = b.time + b.inTangentX * d, c2Value = b.inValue + b.inTangentY * d;
    const float mTime = (c1Time + c2Time) * 0.5f, mValue = (c1Value + c2Value) * 0.5f;
    const float time = a.time + d * u;

    const bool firstHalf = mTime > time;
    const float t0 = firstHalf ? a.time : mTime, v0 = firstHalf ? a.outValue : mValue;
    const float t1 = firstHalf ? c1Time : c2Time, v1 = firstHalf ? c1Value : c2Value;
    const float t2 = firstHalf ? mTime : b.time, v2 = firstHalf ? mValue : b.inValue;

    // Solves qa * s * s + qb * s + qc = 0 for the s at which the curve reaches the time. For times
    // 0, 0.025 and 0.125 and a time of 0.05, the terms are 0.075, 0.05 and -0.05, and s is about
    // 0.549.
    const float qa = t0 - 2.0f * t1 + t2;
    const float qb = 2.0f * (t1 - t0);
    const float qc = t0 - time;
    // The straight-line answer stands when qa is nearly zero, where the quadratic formula would
    // divide by almost nothing.
    float s = -qc / qb;
    if (std::fabs(qa) > 0.00001f)
    {
        const float root = std::sqrt(qb * qb - 4.0f * qa * qc);
        s = (root - qb) / (2.0f * qa);
        // Only a root within 0 to 1 lies on this half, so the other one is tried.
        if (s < 0.0f || s > 1.0f)
            s = (-qb - root) / (2.0f * qa);
    }
    const float r = 1.0f - s;
    return r * r * v0 + 2.0f * s * r * v1 + s * s * v2;
}

float plainEvaluate(const std::vector<PlainKey>& keys, float time)
{
    // Needs at least one key, sorted by time. Times outside the keys hold the end values.
    if (time < keys.front().time)
        return keys.front().inValue;
    if (time >= keys.back().time)
        return keys.back().outValue;
    std::size_t i = 0;
    // Time is below the last key's here, so the search stops before i + 1 leaves the vector. A
    // time exactly on a key stays in the segment before it: 0.25 gives the first segment with u =
    // 1.
    while (keys[i + 1].time < time)
        ++i;
    const PlainKey& a = keys[i];
    const PlainKey& b = keys[i + 1];
    const float u = (time - a.time) / (b.time - a.time);
    // The key that starts the segment chooses its curve; its out side and the next key's in side
    // shape it.
    switch (a.type)
    {
    case Interp::TrackKey::Hermite:
        return plainHermite(a, b, u);
    case Interp::TrackKey::Bezier:
        return plainBezier(a, b, u);
    default:
        return a.outValue * (1.0f - u) + b.inValue * u;
    }
}

void BM_Bare_Track(benchmark::State& state, std::int32_t type)
{
    std::vector<PlainKey> keys;
    keys.reserve(keyCount);
    for (int i = 0; i < keyCount; ++i)
        keys.push_back({type, keyTime(i), keyValue(i), keyValue(i), -tangentX, 0.0f, tangentX, 0.0f});
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(plainEvaluate(keys, time));
        time = nextTime(time);
    }
}
BENCHMARK_CAPTURE(BM_Bare_Track, Linear, Interp::TrackKey::Linear);
BENCHMARK_CAPTURE(BM_Bare_Track, Hermite, Interp::TrackKey::Hermite);
BENCHMARK_CAPTURE(BM_Bare_Track, Bezier, Interp::TrackKey::Bezier);
}

int main(int argc, char** argv)
{
    // The reporter looks medians up by these exact names and prints no ratio for a pair it cannot
    // find, so renaming a benchmark means changing its entry here too.
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"math_normalize", "BM_Engine_Normalize", "BM_Bare_Normalize"},
                                          {"math_track_linear", "BM_Engine_Track/Linear", "BM_Bare_Track/Linear"},
                                          {"math_track_hermite", "BM_Engine_Track/Hermite", "BM_Bare_Track/Hermite"},
                                          {"math_track_bezier", "BM_Engine_Track/Bezier", "BM_Bare_Track/Bezier"}},
                                         9);
}
