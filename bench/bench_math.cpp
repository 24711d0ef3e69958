// The fast normalisation beside a plain square-root one, and track
// evaluation beside a straight linear interpolation, on the same data.
#include "interp/track.h"
#include "math/vector3.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<Vector3> sampleVectors()
{
    std::vector<Vector3> vectors;
    for (int i = 0; i < 1024; ++i)
        vectors.emplace_back(0.5f + static_cast<float>(i % 17), static_cast<float>(i % 5) - 2.0f,
                             0.25f * static_cast<float>(i % 11));
    return vectors;
}

void normalizeFast(benchmark::State& state)
{
    std::vector<Vector3> vectors = sampleVectors();
    for (auto _ : state)
    {
        for (Vector3& v : vectors)
            v.normalizeFast();
        benchmark::DoNotOptimize(vectors.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(vectors.size()));
}
BENCHMARK(normalizeFast);

void normalizeBySquareRoot(benchmark::State& state)
{
    std::vector<Vector3> vectors = sampleVectors();
    for (auto _ : state)
    {
        for (Vector3& v : vectors)
            v /= std::sqrt(v.lengthSquared());
        benchmark::DoNotOptimize(vectors.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(vectors.size()));
}
BENCHMARK(normalizeBySquareRoot);

Interp::Track fiveKeyTrack(std::int32_t type)
{
    Interp::Track track;
    for (int i = 0; i < 5; ++i)
    {
        Interp::TrackKey key;
        key.type_ = type;
        key.time_ = static_cast<float>(i) * 0.25f;
        key.inValue_ = key.outValue_ = static_cast<float>(i % 2);
        key.inTangent_ = {-0.1f, 0.0f};
        key.outTangent_ = {0.1f, 0.0f};
        track.addKey(key);
    }
    return track;
}

void evaluateTrack(benchmark::State& state)
{
    const Interp::Track track = fiveKeyTrack(static_cast<std::int32_t>(state.range(0)));
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(track.evaluate(time));
        time = time < 1.0f ? time + 0.001f : 0.0f;
    }
}
BENCHMARK(evaluateTrack)->Arg(Interp::TrackKey::Linear)->Arg(Interp::TrackKey::Hermite)->Arg(Interp::TrackKey::Bezier);

// Baseline: a lerp between two fixed values with the same time stepping.
void lerpBaseline(benchmark::State& state)
{
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(0.0f * (1.0f - time) + 1.0f * time);
        time = time < 1.0f ? time + 0.001f : 0.0f;
    }
}
BENCHMARK(lerpBaseline);
}
