// The CPU skin of a 5,000-vertex mesh with four weighted bones per vertex,
// beside a plain loop doing the same blend (skinning matrices, weighted
// point transforms, then the bounding box) on plain arrays.
#include "bench/baseline_ratio.h"

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_bone.h"
#include "engine/internals/engine/skin_component.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/vector3.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Times a skin update done by SkinComponent and the same blend written as loops, both fed from one
// data set that skinData() builds once. The engine side copies that data into a locked mesh, while
// the bare side turns the bind translations into Affine values and skins into its own array. Each
// frame both place the bones with bonePosition() while the clock is stopped, so equal frame
// numbers mean equal bone positions. Blending and the bounding box are the timed part.
constexpr uint32_t kVertices = 5000;
constexpr uint32_t kBones = 16;
constexpr uint32_t kWeights = 4;
constexpr float kFrame = 1.0f / 60.0f;

// Deterministic blend data shared by both sides.
struct SkinData
{
    SkinData()
    {
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            positions.emplace_back(float(i % 71), float(i % 37) * 0.5f, float(i % 13) * 2.0f);
            // Four bone numbers share one word, the first in the lowest byte. Vertex 14 gets bones
            // 14, 3, 8 and 13, so packed is 0x0D08030E. The offsets 0, 5, 10 and 15 differ modulo
            // 16, so no vertex names a bone twice.
            uint32_t packed = 0;
            for (uint32_t k = 0; k < kWeights; ++k)
                packed |= ((i + k * 5) % kBones) << (8 * k);
            indices.push_back(packed);
            // The weights of a vertex add up to 1; otherwise the blend would scale the bones'
            // translations too.
            weights.insert(weights.end(), {0.4f, 0.3f, 0.2f, 0.1f});
        }
        for (uint32_t b = 0; b < kBones; ++b)
        {
            Matrix44 bind;
            // Row 3 holds the translation. It cancels the float(b) in bonePosition(), leaving only
            // the swing as the bone's offset.
            bind(3, 0) = -float(b);
            binds.push_back(bind);
        }
    }

    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;
    std::vector<float> weights;
    std::vector<Matrix44> binds;
};

const SkinData& skinData()
{
    static const SkinData data;
    return data;
}

// Bones moved a little every frame, so each update has new matrices.
Vector3 bonePosition(uint32_t b, uint64_t frame)
{
    // The motion starts over after 600 frames, or 10 seconds: frame 630 gives t = 0.5 again.
    const float t = float(frame % 600) * kFrame;
    return {float(b) + std::sin(t + float(b)), std::cos(t * 0.5f + float(b)), 0.0f};
}

void BM_Engine_SkinUpdate(benchmark::State& state)
{
    const SkinData& data = skinData();
    Scene scene("skin bench");
    std::vector<SceneBone*> bones;
    for (uint32_t b = 0; b < kBones; ++b)
    {
        bones.push_back(scene.createBone("bone"));
        scene.getWorld().attachChild(*bones.back());
    }
    SceneNode* owner = scene.createNode("owner");
    scene.getWorld().attachChild(*owner);

    MeshPtr mesh(new Mesh(nullptr, PT_TriangleList));
    // Format, weight count and vertex count come before the copies, which write 5,000 positions,
    // 5,000 index words and 20,000 weights without checking room.
    MeshVertexData& vd = mesh->lockVertices();
    vd.setFormat(MeshVertexData::VF_BlendWeights, 0);
    vd.setNumWeights(kWeights);
    vd.setNumVertices(kVertices);
    std::copy(data.positions.begin(), data.positions.end(), vd.getPositions());
    std::copy(data.indices.begin(), data.indices.end(), vd.getBoneIndices());
    std::copy(data.weights.begin(), data.weights.end(), vd.getWeights());
    mesh->unlockVertices();
    auto* skin = new SkinComponent(mesh->createInst(nullptr).get());
    owner->attachComponent(skin);
    // Added in ascending order, so that the bone added at place b matches skinning[b] in the bare
    // loop.
    for (uint32_t b = 0; b < kBones; ++b)
        skin->addBone(bones[b], data.binds[b]);

    uint64_t frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (uint32_t b = 0; b < kBones; ++b)
        {
            bones[b]->setPosition(bonePosition(b, frame));
            bones[b]->refresh();
        }
        owner->refresh();
        state.ResumeTiming();
        skin->update(kFrame);
        benchmark::DoNotOptimize(mesh->getBoundingBox());
        ++frame;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_Engine_SkinUpdate);

// A row-vector affine transform: three basis rows and a translation.
struct Affine
{
    float m[4][3];
};

// The result applies a first, then b. The unstored fourth column is 0, 0, 0, 1, so only row 3
// takes b's translation: moves by (-2, 0, 0) and (2.5, 1, 0) combine to (0.5, 1, 0).
Affine multiply(const Affine& a, const Affine& b)
{
    Affine r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + (i == 3 ? b.m[3][j] : 0.0f);
    return r;
}

Affine translation(const Vector3& t)
{
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {t.x, t.y, t.z}}};
}

void BM_Bare_SkinUpdate(benchmark::State& state)
{
    const SkinData& data = skinData();
    std::vector<Affine> binds;
    for (const Matrix44& bind : data.binds)
        binds.push_back(translation({bind(3, 0), bind(3, 1), bind(3, 2)}));
    // The identity, because the owner node is never moved.
    const Affine toOwner = translation({});
    std::vector<Affine> boneWorlds(kBones);
    std::vector<Affine> skinning(kBones);
    std::vector<float> out(size_t(kVertices) * 3);

    uint64_t frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (uint32_t b = 0; b < kBones; ++b)
            boneWorlds[b] = translation(bonePosition(b, frame));
        state.ResumeTiming();
        for (uint32_t b = 0; b < kBones; ++b)
            skinning[b] = multiply(multiply(binds[b], boneWorlds[b]), toOwner);
        // The box starts inside out, so the first vertex sets both corners.
        float lo[3] = {1e30f, 1e30f, 1e30f};
        float hi[3] = {-1e30f, -1e30f, -1e30f};
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            const Vector3& p = data.positions[i];
            float acc[3] = {0, 0, 0};
            for (uint32_t k = 0; k < kWeights; ++k)
            {
                // Undoes the packing: for 0x0D08030E and k = 1 this picks bone 3, and its weight
                // lies at 14 * 4 + 1 = 57.
                const Affine& s = skinning[(data.indices[i] >> (8 * k)) & 255u];
                const float w = data.weights[i * kWeights + k];
                for (int j = 0; j < 3; ++j)
                    acc[j] += w * (p.x * s.m[0][j] + p.y * s.m[1][j] + p.z * s.m[2][j] + s.m[3][j]);
            }
            for (int j = 0; j < 3; ++j)
            {
                out[size_t(i) * 3 + j] = acc[j];
                lo[j] = std::min(lo[j], acc[j]);
                hi[j] = std::max(hi[j], acc[j]);
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        ++frame;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_Bare_SkinUpdate);
} // namespace

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"skin_update", "BM_Engine_SkinUpdate", "BM_Bare_SkinUpdate"}},
                                         9);
}
