// A 1,000-pixel bolt with sections of 10 rebuilt every frame (as a refreshed
// lightning node does), beside a bare loop writing a strip of the same size
// (202 vertices: positions, colours, texture coordinates) into the same kind
// of device dynamic mesh. Runs on the render system's offscreen device
// (SDL_VIDEODRIVER=offscreen unless set). Prints
// "ratio lightning_rebuild wall X cpu Y" (see baseline_ratio.h).
#include "bench/baseline_ratio.h"
#include "bench/window_bench_support.h"

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/particle/lightning.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace
{
constexpr float kLength = 1000.0f;
constexpr float kSectionLength = 10.0f;
constexpr float kWidth = 10.0f;
constexpr std::uint32_t kVertices = 2 * std::uint32_t(kLength / kSectionLength) + 2;

class Engine : private WindowBench::EngineStart
{
public:
    Engine() : EngineStart(L"lightning bench") { TextureMan::instance()->setAsyncLoading(false); }
};

Engine& engine()
{
    // Before the render system starts: an offscreen device unless the environment chose a driver.
    [[maybe_unused]] static const int offscreen = setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static Engine instance;
    return instance;
}

void BM_Engine_LightningRebuild(benchmark::State& state)
{
    engine();
    Scene scene("bench");
    Lightning* bolt = Lightning::create(scene, {0.0f, 0.1f, 0.9f, -0.1f, 0.1f}, CrcString("bolt"));
    scene.getWorld().attachChild(*bolt);
    bolt->setSource({0.0f, 0.0f});
    bolt->setTarget({kLength, 0.0f});
    bolt->setSectionLength(kSectionLength);
    bolt->setWidth(kWidth);
    bolt->refresh();
    if (bolt->getMesh()->getVertexData().getNumVertices() != kVertices)
        state.SkipWithError("unexpected strip size");
    for (auto _ : state)
    {
        bolt->refresh();
        benchmark::DoNotOptimize(bolt->getMesh()->getVertexData().getPositions());
    }
}

void BM_Bare_LightningRebuild(benchmark::State& state)
{
    engine();
    const boost::intrusive_ptr<Mesh> mesh = RenderSystem::instance()->createDynamicMesh(PT_TriangleStrip);
    std::vector<std::uint32_t> indices(kVertices);
    std::iota(indices.begin(), indices.end(), 0u);
    mesh->lockIndices().setIndices(indices.data(), kVertices);
    mesh->unlockIndices();
    float offset = 0.0f;
    for (auto _ : state)
    {
        MeshVertexData& data = mesh->lockVertices();
        data.setFormat(MeshVertexData::VF_Colours, 1);
        data.setTexChannelDimensions(0, 2);
        data.setNumVertices(kVertices);
        Vector3* positions = data.getPositions();
        std::uint32_t* colours = data.getColours();
        float* coords = data.getTexChannelCoords(0);
        for (std::size_t section = 0; section < kVertices / 2; ++section)
        {
            const float x = float(section) * kSectionLength;
            const float y = std::sin(x + offset);
            const float u = offset + x / (kWidth * 3.5f);
            const std::uint32_t colour = section == 0 || section == kVertices / 2 - 1 ? 0x00FFFFFFu : 0xFFFFFFFFu;
            positions[2 * section] = Vector3(x, y - kWidth, 0.0f);
            positions[2 * section + 1] = Vector3(x, y + kWidth, 0.0f);
            colours[2 * section] = colour;
            colours[2 * section + 1] = colour;
            float* uv = coords + 4 * section;
            uv[0] = u;
            uv[1] = 0.0f;
            uv[2] = u;
            uv[3] = 1.0f;
        }
        mesh->unlockVertices();
        offset += 0.01f;
        benchmark::DoNotOptimize(data.getPositions());
    }
}

BENCHMARK(BM_Engine_LightningRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_LightningRebuild)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(
        argc, argv, {{"lightning_rebuild", "BM_Engine_LightningRebuild", "BM_Bare_LightningRebuild"}}, 15);
}
