// Importing a COLLADA document of about 5,000 skinned, animated triangles
// into a scene (parse, nodes, welded mesh, skin, material, animation sets),
// beside the COLLADA DOM parsing the same bytes alone.
#include "bench/baseline_ratio.h"

#include "engine/internals/engine/import_collada.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"

#include <benchmark/benchmark.h>
#include <dae.h>
#include <1.4/dom/domCOLLADA.h>
#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
constexpr int kGrid = 50; // 50 x 50 quads, two triangles each
// Weighting pairs each joint with the next, so this must stay at 2 or more.
constexpr int kJoints = 4;
constexpr int kKeys = 30;

// Builds one `<source>`. The accessor finds its array through the id plus "-a", so ids must be
// unique in the document. `valueCount` is the raw values in the array and `count` the elements
// read from it, so `valueCount` must equal `count * stride`: the positions pass 2601 elements,
// 7803 values and stride 3. Nothing here checks the numbers against the text in `values`.
std::string floatSource(const std::string& id, const std::string& values, int count, int valueCount,
                        const std::string& params, int stride, const char* arrayKind = "float_array")
{
    std::ostringstream out;
    out << "<source id=\"" << id << "\"><" << arrayKind << " id=\"" << id << "-a\" count=\"" << valueCount << "\">"
        << values << "</" << arrayKind << "><technique_common><accessor source=\"#" << id << "-a\" count=\"" << count
        << "\" stride=\"" << stride << "\">" << params << "</accessor></technique_common></source>";
    return out.str();
}

std::string makeDocument()
{
    // 50 quads need 51 vertices along a side, 2601 in all. Positions, normals, uvs and weights are
    // all written in this row by row order, which lets one index serve every stream.
    const int side = kGrid + 1;
    const int vertexCount = side * side;
    std::ostringstream positions, normals, uvs, p, weights, vcount, v;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // The height repeats from 0 to 0.06, so the sheet is bumpy, though every normal points
            // straight up Z.
            positions << float(x) * 0.1f << ' ' << float(y) * 0.1f << ' ' << 0.01f * float((x * y) % 7) << ' ';
            normals << "0 0 1 ";
            uvs << float(x) / kGrid << ' ' << float(y) / kGrid << ' ';
            // Two joints per vertex, weighted by the position along X.
            const float t = float(x) / kGrid * (kJoints - 1);
            // At the last column t is 3, and without the clamp the pair would be joints 3 and 4,
            // the latter not existing. Clamped, it is joints 2 and 3 with weights 0 and 1. In the
            // middle, x = 25 gives t = 1.5, so joints 1 and 2 with 0.5 each.
            const int joint = std::min(int(t), kJoints - 2);
            const float w = t - float(joint);
            weights << 1.0f - w << ' ' << w << ' ';
            vcount << "2 ";
            const int index = y * side + x;
            // Pairs of joint index and weight index. Two weights were written per vertex, so
            // vertex 10 owns weights 20 and 21.
            v << joint << ' ' << index * 2 << ' ' << joint + 1 << ' ' << index * 2 + 1 << ' ';
        }
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x)
        {
            // The first quad has a = 0, b = 1, c = 51, d = 52, giving triangles 0 1 51 and 51 1
            // 52. Both wind counterclockwise seen from +Z, in agreement with the normals.
            const int a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            // The triangles declare three inputs at offsets 0, 1 and 2, so each corner needs three
            // indices; they are equal because the streams share one order.
            for (int corner : {a, b, c, c, b, d})
                p << corner << ' ' << corner << ' ' << corner << ' ';
        }
    const std::string xyz =
        R"(<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>)";

    std::ostringstream joints, binds, nodes, animations;
    for (int j = 0; j < kJoints; ++j)
    {
        joints << "J" << j << ' ';
        // Inverse bind matrix, row by row, with the translation in the fourth column. It undoes
        // the joint's rest place: joint 2 stands at 1.6 + 1.6 = 3.2 along X, so its matrix moves
        // by -3.2. Change the 1.6 here and in the node translations together.
        binds << "1 0 0 " << float(-j) * 1.6f << " 0 1 0 0 0 0 1 0 0 0 0 1 ";
    }
    nodes << R"(<node id="Skeleton" name="Skeleton">)";
    // Each joint node is left open so that the next one nests inside it, making a chain whose
    // translations add up. The loop below closes them all.
    for (int j = 0; j < kJoints; ++j)
        nodes << "<node id=\"J" << j << "\" name=\"J" << j << "\" sid=\"J" << j
              << "\" type=\"JOINT\"><translate sid=\"translate\">" << (j == 0 ? 0.0f : 1.6f)
              << R"( 0 0</translate><rotate sid="rotateZ">0 0 1 0</rotate>)";
    for (int j = 0; j < kJoints; ++j)
        nodes << "</node>";
    nodes << "</node>";
    for (int j = 0; j < kJoints; ++j)
    {
        std::ostringstream times, angles;
        for (int k = 0; k < kKeys; ++k)
        {
            times << float(k) / 10.0f << ' ';
            // Angles step through 0, 20, 40, 60, 80 and start over; each joint begins one step
            // later, so joint 1 starts at 20.
            angles << 20.0f * float((k + j) % 5) << ' ';
        }
        const std::string id = "a" + std::to_string(j);
        // The channel addresses its target by node id, then the sid of the rotation, so both must
        // match what the skeleton nodes were given.
        animations << "<animation id=\"" << id << "\">"
                   << floatSource(id + "-in", times.str(), kKeys, kKeys, R"(<param name="TIME" type="float"/>)", 1)
                   << floatSource(id + "-out", angles.str(), kKeys, kKeys, R"(<param name="ANGLE" type="float"/>)", 1)
                   << "<sampler id=\"" << id << "-s\"><input semantic=\"INPUT\" source=\"#" << id
                   << "-in\"/><input semantic=\"OUTPUT\" source=\"#" << id << "-out\"/></sampler><channel source=\"#"
                   << id << "-s\" target=\"J" << j << "/rotateZ.ANGLE\"/></animation>";
    }

    std::ostringstream doc;
    doc << R"(<?xml version="1.0" encoding="utf-8"?>)"
        << R"(<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">)"
        << R"(<asset><up_axis>Z_UP</up_axis></asset>)"
        << R"(<library_effects><effect id="fx"><profile_COMMON><technique sid="t"><constant/></technique>)"
        << R"(</profile_COMMON></effect></library_effects>)"
        << R"(<library_materials><material id="mat"><instance_effect url="#fx"/></material></library_materials>)"
        << R"(<library_geometries><geometry id="sheet"><mesh>)"
        << floatSource("pos", positions.str(), vertexCount, vertexCount * 3, xyz, 3)
        << floatSource("nrm", normals.str(), vertexCount, vertexCount * 3, xyz, 3)
        << floatSource("uv", uvs.str(), vertexCount, vertexCount * 2,
                       R"(<param name="S" type="float"/><param name="T" type="float"/>)", 2)
        << R"(<vertices id="vtx"><input semantic="POSITION" source="#pos"/></vertices>)"
        << "<triangles count=\"" << kGrid * kGrid * 2 << "\">"
        << R"(<input semantic="VERTEX" source="#vtx" offset="0"/><input semantic="NORMAL" source="#nrm" offset="1"/>)"
        << R"(<input semantic="TEXCOORD" source="#uv" offset="2"/><p>)" << p.str()
        << "</p></triangles></mesh></geometry></library_geometries>"
        << R"(<library_controllers><controller id="skin"><skin source="#sheet">)"
        << R"(<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>)"
        << floatSource("joints", joints.str(), kJoints, kJoints, R"(<param name="JOINT" type="name"/>)", 1,
                       "Name_array")
        << floatSource("binds", binds.str(), kJoints, kJoints * 16, R"(<param name="TRANSFORM" type="float4x4"/>)", 16)
        << floatSource("weights", weights.str(), vertexCount * 2, vertexCount * 2,
                       R"(<param name="WEIGHT" type="float"/>)", 1)
        << R"(<joints><input semantic="JOINT" source="#joints"/><input semantic="INV_BIND_MATRIX" source="#binds"/></joints>)"
        << "<vertex_weights count=\"" << vertexCount << "\">"
        << R"(<input semantic="JOINT" source="#joints" offset="0"/><input semantic="WEIGHT" source="#weights" offset="1"/>)"
        << "<vcount>" << vcount.str() << "</vcount><v>" << v.str() << "</v></vertex_weights>"
        << "</skin></controller></library_controllers>"
        << "<library_animations>" << animations.str() << "</library_animations>"
        << R"(<library_visual_scenes><visual_scene id="scene">)" << nodes.str()
        << R"(<node id="Sheet" name="Sheet"><instance_controller url="#skin"><bind_material><technique_common>)"
        << R"(<instance_material symbol="m" target="#mat"/></technique_common></bind_material></instance_controller></node>)"
        << "</visual_scene></library_visual_scenes></COLLADA>";
    return doc.str();
}

const std::string& document()
{
    // Built on the first call and kept, so both benchmarks read the same bytes.
    static const std::string text = makeDocument();
    return text;
}

void BM_Bare_ColladaImport(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state)
    {
        // The same zero-terminated copy the import parses.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the import copies too, so both rows time it
        const std::string copy(text);
        // A new DAE each time makes every pass parse from an empty database; its destruction falls
        // inside the measured loop too. The path only names the document, as the content comes
        // from memory.
        DAE dae(nullptr, nullptr, "1.4.1");
        benchmark::DoNotOptimize(dae.openFromMemory141("/bench/sheet.dae", copy.c_str()));
    }
}
BENCHMARK(BM_Bare_ColladaImport)->Unit(benchmark::kMillisecond);

void BM_Engine_ColladaImport(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state)
    {
        // The scene dies at the end of each pass, so the timing covers tearing it down as well as
        // the import.
        std::unique_ptr<Scene> scene =
            Collada::Import::fromMemory("loaded_anim", "/bench/sheet.dae", text.data(), text.size());
        if (!scene)
        {
            state.SkipWithError("the import failed");
            return;
        }
        benchmark::DoNotOptimize(scene.get());
    }
}
BENCHMARK(BM_Engine_ColladaImport)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a driver already set in the environment. This must come before SDL's video
    // starts, since the variable is read then.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlobalConfig::initialize(false, false);
    PHYSFS_init(argv[0]);
    Rs::ResourceSystem::initialize(1);
    RenderSystemDX::initialize(L"collada bench");
    MaterialMan::instance()->setAsyncLoading(false);
    TextureMan::instance()->setAsyncLoading(false);
    // Calling `document()` here also builds the text before any benchmark runs.
    std::fprintf(stderr, "document: %zu bytes, %d triangles\n", document().size(), kGrid * kGrid * 2);

    // The two names must match the registered benchmark functions, engine first and baseline
    // second.
    const int result = BaselineRatio::runInterleaved(
        argc, argv, {{"collada_import", "BM_Engine_ColladaImport", "BM_Bare_ColladaImport"}}, 15);

    // The result is held back until the systems are down, which happens in the reverse of their
    // start: rendering, then resources, then PhysicsFS.
    RenderSystem::instance()->closeAllWindows();
    RenderSystemDX::shutdown();
    Rs::ResourceSystem::shutdown();
    PHYSFS_deinit();
    return result;
}
