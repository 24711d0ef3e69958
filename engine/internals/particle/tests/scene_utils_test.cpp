/*
 * Checks how a particle layout file becomes a component that can be attached to a scene node. The
 * tests write variants of a sample layout into a mounted folder, load them by their virtual path
 * and inspect the emitter parameters, the mesh modifiers and the log. A good file must give a
 * ready component; a bad one must give null and a log line, without an exception. The last test
 * puts a whole folder of layouts through the same contract.
 */
#include "engine/internals/engine/tests/recording_render_system.h"
#include "engine/internals/physfs_ext/tests/mounted_folder.h"
#include "engine/common/particles_layout/tests/layout_fixtures.h"

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/mesh/modifier_color_applier.h"
#include "engine/internals/particle/mesh/modifier_compute_billboard_rotation.h"
#include "engine/internals/particle/mesh/modifier_quad_builder.h"
#include "engine/internals/particle/mesh/modifier_rotate_about_local_z.h"
#include "engine/internals/particle/mesh/modifier_tex_channel_quad_mapper.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_parameter_typed_simple.h"
#include "engine/internals/particle/scene_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

namespace
{
class LoadParticlesTest : public ::testing::Test
{
protected:
    // journal_ is declared before renderSystem_ because the render system is constructed from it.
    std::vector<std::string> journal_;
    MeshOnlyRenderSystem renderSystem_{journal_};
    MountedFolder folder_;
    LogCapture log_;
};

TEST_F(LoadParticlesTest, ExportsTheComponentWithItsParametersAndModifiersInOrder)
{
    const std::string text = layoutText("moving_sparks.psysl");
    for (bool is3D : {true, false})
    {
        // Both passes write to the same path, so the loader has to read the file again to see the
        // changed is_3D value.
        folder_.write("fx/sparks.psysl",
                      is3D ? text : replaced(text, "<is_3D value=\"1\" />", "<is_3D value=\"0\" />"));
        std::unique_ptr<ParticleMesh::Component> component =
            SceneUtils::loadParticlesComponent("/fx/sparks.psysl", 0.0f);
        ASSERT_TRUE(component);
        EXPECT_TRUE(component->isReady());
        const auto& parameters = component->getEmitter()->parameters();
        // Stops the test before n - 3 below can wrap around in the unsigned type.
        ASSERT_GE(parameters.size(), 3u);
        const std::size_t n = parameters.size();
        // The three parameters that the mesh needs come last, in this order, so they are addressed
        // from the end whatever number the layout itself brings.
        EXPECT_NE(dynamic_cast<ParticleParameterTypedSimple<ParticleMesh::IndexRange>*>(parameters[n - 3].get()),
                  nullptr);
        EXPECT_NE(dynamic_cast<ParticleParameterTypedSimple<ParticleMesh::TextureLayoutPos>*>(parameters[n - 2].get()),
                  nullptr);
        EXPECT_NE(dynamic_cast<ParticleParameterTypedSimple<Quaternion>*>(parameters[n - 1].get()), nullptr);
        // A null parameter is compared as 0, which falls short of any positive initial capacity,
        // so one expectation covers both the pointer and the room in the emitter.
        for (const auto& parameter : parameters)
            EXPECT_GE(parameter ? component->getEmitter()->capacity() : 0u, ParticleEmitter::kInitialCapacity);

        const auto& modifiers = component->modifiers();
        ASSERT_EQ(modifiers.size(), 5u);
        // typeid demands the exact class, where a dynamic_cast would also accept a derived one.
        // Only the texture mapper depends on is_3D.
        EXPECT_EQ(typeid(*modifiers[0]), typeid(ParticleMesh::ModifierComputeBillboardRotation));
        EXPECT_EQ(typeid(*modifiers[1]), typeid(ParticleMesh::ModifierQuadBuilder));
        EXPECT_EQ(typeid(*modifiers[2]), is3D ? typeid(ParticleMesh::ModifierTexChannelQuadMapper3D)
                                              : typeid(ParticleMesh::ModifierTexChannelQuadMapper2D));
        EXPECT_EQ(typeid(*modifiers[3]), typeid(ParticleMesh::ModifierColorApplier));
        EXPECT_EQ(typeid(*modifiers[4]), typeid(ParticleMesh::ModifierRotateAboutLocalZ));
    }
}

TEST_F(LoadParticlesTest, ThePreSimulationTimeRunsTheEffectForwardOnItsFirstUpdate)
{
    folder_.write("fx/sparks.psysl", layoutText("moving_sparks.psysl"));
    Scene scene("fx");
    for (float presim : {0.0f, 0.35f})
    {
        auto* node = new SceneNode(scene, "node");
        scene.getWorld().attachChild(*node);
        // Without release() the temporary unique_ptr would destroy the component at the end of
        // this statement, before it could be attached.
        ParticleMesh::Component* component = SceneUtils::loadParticlesComponent("/fx/sparks.psysl", presim).release();
        ASSERT_TRUE(component);
        node->attachComponent(component);
        // The update itself adds no time, so any sparks come from the pre-simulation alone: 0.35 s
        // passes the marks 0.1, 0.2 and 0.3 and gives three.
        component->update(0.0f);
        // One spark at the end of every 0.1 s.
        EXPECT_EQ(component->getEmitter()->liveCount(), presim == 0.0f ? 0u : 3u) << presim;
    }
}

// One way to spoil the sample layout, with the part of the log line that tells it from the other
// failures. The name becomes the suffix of the test's name.
struct BadFile
{
    const char* name;
    const char* from; // replaced in the sample layout; null: the file is missing
    const char* to;
    const char* message;
};

class LoadParticlesBadFileTest : public LoadParticlesTest, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(LoadParticlesBadFileTest, GivesNullAndOneLineNamingThePath)
{
    const BadFile& bad = GetParam();
    // With no replacement given nothing is written, and the path stays missing in the mounted
    // folder.
    if (bad.from)
        folder_.write("fx/bad.psysl", replaced(layoutText("moving_sparks.psysl"), bad.from, bad.to));
    // Declared outside the macro, since a variable declared inside EXPECT_NO_THROW would be gone
    // before the checks below.
    std::unique_ptr<ParticleMesh::Component> component;
    EXPECT_NO_THROW(component = SceneUtils::loadParticlesComponent("/fx/bad.psysl", 0.0f));
    EXPECT_FALSE(component);
    EXPECT_TRUE(log_.contains(std::string("loadParticlesComponent(): ") + bad.message)) << log_.lines().size();
    EXPECT_TRUE(log_.contains("\"/fx/bad.psysl\""));
}

// The cases fail at successive stages: opening, XML parsing, validation, reading the blocks and
// building the component. Block type names are case-sensitive, so "move" is unknown where "Move"
// is not. GoogleTest accepts only letters, digits and underscores in the generated names, and they
// must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadParticlesBadFileTest,
    ::testing::Values(
        BadFile{"Missing", nullptr, nullptr, "could not open file \"/fx/bad.psysl\""},
        BadFile{"NotXml", "</particles_layout>", "</particles_layou>", "could not parse file \"/fx/bad.psysl\": "},
        BadFile{"NotValid",
                "<connection input_block=\"13\" input_index=\"4\" output_block=\"10\" output_index=\"0\" />", "",
                "\"/fx/bad.psysl\" is not a valid layout"},
        // The reader's exceptions, which the loader used to pass on.
        BadFile{"UnknownBlockType", "type=\"Move\"", "type=\"move\"", "\"/fx/bad.psysl\" could not be read"},
        BadFile{"ConnectorPastTheEnd",
                "<connection input_block=\"6\" input_index=\"1\" output_block=\"1\" output_index=\"0\" />",
                "<connection input_block=\"6\" input_index=\"7\" output_block=\"1\" output_index=\"0\" />",
                "\"/fx/bad.psysl\" could not be built"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// The fuzzer's seeds: each gives a component or null with a logged line.
TEST_F(LoadParticlesTest, EveryLayoutOfTheCorpusLoadsOrFailsQuietly)
{
    // The folder comes from a build-time macro. If it does not exist, directory_iterator throws
    // and the test fails.
    for (const auto& entry : std::filesystem::directory_iterator(ORB_PARTICLE_LAYOUTS_DIR))
    {
        folder_.write("fx/corpus.psysl", layoutText(entry.path().filename().string()));
        // A fresh capture for each file, so that a line logged for an earlier layout cannot
        // satisfy the check for this one.
        LogCapture log;
        std::unique_ptr<ParticleMesh::Component> component;
        // The component is never updated here, so the second of pre-simulation is requested but
        // just the loading is exercised.
        EXPECT_NO_THROW(component = SceneUtils::loadParticlesComponent("/fx/corpus.psysl", 1.0f)) << entry.path();
        if (!component)
        {
            EXPECT_TRUE(log.contains("loadParticlesComponent()")) << entry.path();
        }
    }
}
}
