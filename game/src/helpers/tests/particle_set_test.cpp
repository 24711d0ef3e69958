/*
 * Follows particle sets from XML text to running effects in a scene. Files are written to a
 * virtual folder and read into entries of layout path and run time; spawning a set then creates a
 * node with a set component and a particle component for each layout that loads. The tests step
 * the scene by hand and watch emitters stop, components drop off and the node disappear. Attaching
 * start-stops to an existing node is checked too, where the node has to survive its effects.
 */
#include "game/src/helpers/particle_set.h"
#include "game/src/helpers/particle_set_component.h"

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/tests/recording_render_system.h"
#include "game/src/fx/particles_start_stop.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_generator.h"
#include "engine/common/particles_layout/tests/layout_fixtures.h"
#include "engine/externals/rs/tests/virtual_folder.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One spark every 0.1 s, each living 0.55 s.
class ParticleSetTest : public ::testing::Test
{
protected:
    // The layout has to exist before a set that names it is spawned, so it is written for every
    // test here.
    ParticleSetTest() { folder_.write("/fx/sparks.psysl", layoutText("moving_sparks.psysl")); }

    // Every call overwrites the same file, so log messages name one known path and relative layout
    // paths resolve against /fx/sets. The result is null when the file holds no set.
    ParticleSetPtr setOf(const std::string& text)
    {
        folder_.write("/fx/sets/effect.pset", text);
        return ParticleSet::createFromFile("/fx/sets/effect.pset");
    }

    // The pointers are borrowed from the scene and are good only until an update destroys their
    // nodes.
    std::vector<SceneNode*> spawnedNodes()
    {
        std::vector<SceneNode*> nodes;
        for (SceneNode& node : scene_.getWorld().getChildren())
            nodes.push_back(&node);
        return nodes;
    }

    // Compares addresses only and never follows the pointer, so it may be asked about a component
    // that has already been destroyed.
    static bool carries(const SceneNode& node, const SceneNodeComponent* component)
    {
        const auto& components = node.getComponents();
        return std::find(components.begin(), components.end(), component) != components.end();
    }

    std::vector<std::string> journal_;
    // Takes the journal by reference, so the journal is declared before it. The scene comes last
    // in the class and is therefore destroyed first, while the render system and the folder still
    // exist.
    MeshOnlyRenderSystem renderSystem_{journal_};
    RsTest::VirtualFolder folder_;
    LogCapture log_;
    Scene scene_{"sets"};
};

struct SetText
{
    const char* text;
    // The entries expected after reading, with their layout paths already resolved.
    std::vector<ParticleSet::Entry> entries;
    const char* error; // a logged line containing this, or none logged
};

TEST_F(ParticleSetTest, ReadsItsEntriesAndKeepsThoseBeforeAFault)
{
    // In the first row "../sparks.psysl" resolves from /fx/sets to /fx/sparks.psysl, and the
    // absolute path keeps its upper case. The unknown attribute and element are skipped without a
    // log line, and a negative run time is kept as written. In the third row the second entry
    // lacks its run time: reading stops there, so "a" is kept and "c" is never reached.
    const SetText table[] = {
        {R"(<particle_set>
              <particle src="../sparks.psysl" run_time="1.5" colour="red"/>
              <glow src="ignored.psysl"/>
              <particle src="/fx/Other.PSYSL" run_time="-2"/>
            </particle_set>)",
         {{"/fx/sparks.psysl", 1.5f}, {"/fx/Other.PSYSL", -2.0f}},
         nullptr},
        {R"(<particle_set/>)", {}, nullptr},
        {R"(<particle_set>
              <particle src="a.psysl" run_time="1"/>
              <particle src="b.psysl"/>
              <particle src="c.psysl" run_time="1"/>
            </particle_set>)",
         {{"/fx/sets/a.psysl", 1.0f}},
         "ParticleSet: failed to parse file /fx/sets/effect.pset (TiXmlExt::AttributeException caught)"},
        {R"(<particle_set><particle run_time="1"/></particle_set>)",
         {},
         "failed to parse file /fx/sets/effect.pset (TiXmlExt::AttributeException caught)"},
        {R"(<particle_set><particle src="a.psysl" run_time="soon"/></particle_set>)",
         {},
         "failed to parse file /fx/sets/effect.pset"},
    };
    for (const SetText& set : table)
    {
        // Rows without an error expect an empty log, so lines of the row before must be gone.
        log_.clear();
        const ParticleSetPtr read = setOf(set.text);
        // A faulty entry still gives a set, holding whatever was read before it.
        ASSERT_TRUE(read) << set.text;
        // Has to end the test on a mismatch, since the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(read->getEntries().size(), set.entries.size()) << set.text;
        for (std::size_t i = 0; i < set.entries.size(); ++i)
        {
            EXPECT_EQ(read->getEntries()[i].layoutPath, set.entries[i].layoutPath);
            EXPECT_EQ(read->getEntries()[i].runTime, set.entries[i].runTime);
        }
        if (set.error)
            EXPECT_TRUE(log_.contains(set.error)) << set.text;
        else
            EXPECT_TRUE(log_.lines().empty()) << set.text;
    }
}

TEST_F(ParticleSetTest, FilesWithoutASetGiveNone)
{
    EXPECT_FALSE(setOf(R"(<particles><particle src="a.psysl" run_time="1"/></particles>)"));
    EXPECT_TRUE(log_.contains(
        "ParticleSet::createFromFile(): could not find <particle_set> root element in file /fx/sets/effect.pset!"));
    // The element is never closed, so this fails in the XML parser, before the root element's name
    // matters.
    EXPECT_FALSE(setOf("<particle_set>"));
    EXPECT_TRUE(log_.contains("could not parse file"));
    EXPECT_FALSE(ParticleSet::createFromFile("/fx/none.pset"));
    EXPECT_TRUE(log_.contains("/fx/none.pset"));

    log_.clear();
    TiXmlDocument document;
    ASSERT_TRUE(TiXmlExt::parseDocument(document, R"(<particles><particle src="a.psysl" run_time="1"/></particles>)"));
    // A constructor can't return null as createFromFile() does, so a wrong root shows as a logged
    // message and a set without entries.
    const ParticleSet wrongRoot(*document.RootElement(), "/fx/x.pset");
    EXPECT_TRUE(wrongRoot.getEntries().empty());
    EXPECT_TRUE(
        log_.contains("ParticleSet: <particles> is not a valid root element for particle set XML! (/fx/x.pset)"));
}

TEST_F(ParticleSetTest, ASetOfLayoutsThatDoNotLoadFinishesAtTheFirstUpdateAndTakesItsNode)
{
    const ParticleSetPtr set = setOf(R"(<particle_set>
        <particle src="missing.psysl" run_time="5"/><particle src="gone.psysl" run_time="5"/></particle_set>)");
    set->spawn(Vector3(3, 4, 0), scene_);
    const std::vector<SceneNode*> nodes = spawnedNodes();
    // The node is spawned even though neither layout loads; it carries just the set component,
    // which then has nothing to wait for.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->getPosition(), Vector3(3, 4, 0));
    ASSERT_EQ(nodes[0]->getComponents().size(), 1u);
    const auto* setComponent = dynamic_cast<const ParticleSetComponent*>(nodes[0]->getComponents()[0]);
    ASSERT_TRUE(setComponent);
    EXPECT_TRUE(setComponent->destroysNodeWhenDone());
    EXPECT_TRUE(setComponent->getEntries().empty());
    EXPECT_TRUE(log_.contains("/fx/sets/missing.psysl"));
    EXPECT_TRUE(log_.contains("/fx/sets/gone.psysl"));

    // Removal takes two updates: the first only marks the node, so nodes[0] may still be read
    // after it, and the second takes it out of the world.
    scene_.update(0.0f);
    EXPECT_TRUE(nodes[0]->isMarkedForDestruction());
    scene_.update(0.0f);
    EXPECT_TRUE(spawnedNodes().empty());
}

TEST_F(ParticleSetTest, EachEmitterStopsAfterItsRunTimeAndEachSystemGoesWithItsLastParticle)
{
    const ParticleSetPtr set = setOf(R"(<particle_set>
        <particle src="../sparks.psysl" run_time="1"/>
        <particle src="../missing.psysl" run_time="2"/>
        <particle src="/fx/sparks.psysl" run_time="3"/></particle_set>)");
    set->spawn(Vector3(), scene_);
    SceneNode* node = spawnedNodes().at(0);
    // One set component plus two particle components: the missing layout in the middle adds none,
    // and the entries close up around it. The casts below rely on the set component coming first.
    ASSERT_EQ(node->getComponents().size(), 3u);
    auto* setComponent = static_cast<ParticleSetComponent*>(node->getComponents()[0]);
    auto* first = ParticleMesh::asParticleComponent(*node->getComponents()[1]);
    auto* second = ParticleMesh::asParticleComponent(*node->getComponents()[2]);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(setComponent->getEntries().size(), 2u);
    EXPECT_EQ(setComponent->getEntries()[0].particles, first);
    EXPECT_EQ(setComponent->getEntries()[1].particles, second);

    // A quarter is exact in binary, so the summed time hits 1.0, 1.5 and 3.0 exactly and can be
    // compared without a tolerance.
    const float dt = 0.25f;
    float time = 0.0f;
    // Negative means not dropped yet. If a system never goes, the value stays at -1 and the lower
    // bounds after the loop fail.
    float firstGone = -1.0f;
    float secondGone = -1.0f;
    // The time limit ends the loop if the node is never removed.
    while (time < 10.0f && !spawnedNodes().empty())
    {
        // The count is taken before the update, because the update may destroy the component and
        // its emitter with it.
        const unsigned firstLive = carries(*node, first) ? first->getEmitter()->liveCount() : 0;
        const unsigned secondLive = carries(*node, second) ? second->getEmitter()->liveCount() : 0;
        scene_.update(dt);
        time += dt;
        // The node is gone at this point, so the checks below would read through a dangling
        // pointer.
        if (spawnedNodes().empty())
            break;
        if (carries(*node, first))
        {
            // With steps of 0.25 the generator is still active at 1.0 and must be off at 1.25.
            EXPECT_EQ(first->getEmitter()->generator()->isActive(), time <= 1.0f) << time;
        }
        else if (firstGone < 0.0f)
        {
            firstGone = time;
            EXPECT_EQ(firstLive, 0u) << "dropped only without live particles";
        }
        if (carries(*node, second))
        {
            EXPECT_EQ(second->getEmitter()->generator()->isActive(), time <= 3.0f) << time;
        }
        else if (secondGone < 0.0f)
        {
            secondGone = time;
            EXPECT_EQ(secondLive, 0u);
        }
        // Shows the two entries running independently: the first has stopped emitting but still
        // has its component, while the second goes on.
        if (time == 1.5f && carries(*node, first))
        {
            EXPECT_FALSE(first->getEmitter()->generator()->isActive());
            EXPECT_TRUE(second->getEmitter()->generator()->isActive());
        }
    }
    // Sparks live 0.55 s, so those emitted close to the 1 s mark outlast the generator. The system
    // must therefore stay beyond 1.25 but be gone before 2.5.
    EXPECT_GT(firstGone, 1.25f);
    EXPECT_LT(firstGone, 2.5f);
    EXPECT_GT(secondGone, 3.25f);
    EXPECT_TRUE(spawnedNodes().empty()) << "the node goes with its last particle system";
    EXPECT_LT(time, 5.0f);
}

TEST_F(ParticleSetTest, TwoSpawnsAreTwoEffects)
{
    const ParticleSetPtr set = setOf(R"(<particle_set><particle src="../sparks.psysl" run_time="1"/></particle_set>)");
    set->spawn(Vector3(1, 0, 0), scene_);
    set->spawn(Vector3(2, 0, 0), scene_);
    const std::vector<SceneNode*> nodes = spawnedNodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->getComponents().size(), 2u);
    EXPECT_EQ(nodes[1]->getComponents().size(), 2u);
    EXPECT_NE(nodes[0]->getComponents()[1], nodes[1]->getComponents()[1]);
    // The one reference left is the local pointer, so a set may be released while its effects
    // still play.
    EXPECT_EQ(set->referenceCount(), 1) << "an effect keeps no hold on its set";
}

TEST_F(ParticleSetTest, ANodeCopyCarriesTheParticleSystemsButNoSetComponent)
{
    const ParticleSetPtr set = setOf(R"(<particle_set><particle src="../sparks.psysl" run_time="1"/></particle_set>)");
    set->spawn(Vector3(), scene_);
    SceneNode* node = spawnedNodes().at(0);
    scene_.update(0.25f);
    // The original node has two components and the copy one: the set component is left out, so
    // nothing in the copy counts down the run time.
    std::unique_ptr<SceneNode> copy(node->clone(scene_));
    ASSERT_EQ(copy->getComponents().size(), 1u);
    EXPECT_TRUE(ParticleMesh::asParticleComponent(*copy->getComponents()[0]));

    // Cloning the set component directly gives an empty one that does not destroy its node. Had it
    // kept the entries, they would point at the particle components of the original.
    const SceneNodeComponent* cloned = node->getComponents()[0]->clone();
    EXPECT_TRUE(log_.hasNoEntry());
    const auto* empty = dynamic_cast<const ParticleSetComponent*>(cloned);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->getEntries().empty());
    EXPECT_FALSE(empty->destroysNodeWhenDone());
    // The clone was never attached to a node, so the test has to delete it.
    delete cloned;
}

TEST_F(ParticleSetTest, StartStopsPlayEveryEntryOnAnExistingNode)
{
    const ParticleSetPtr set = setOf(R"(<particle_set>
        <particle src="../sparks.psysl" run_time="0.5"/><particle src="/fx/sparks.psysl" run_time="2"/></particle_set>)");
    SceneNode* node = scene_.createNode(CrcString("holder"));
    scene_.getWorld().attachChild(*node);
    // Unlike spawn(), this uses the caller's node and adds two components per entry, a start-stop
    // and its particle component, which makes 4 for two entries.
    set->attachStartStops(*node);
    std::vector<float> runTimes;
    for (SceneNodeComponent* component : node->getComponents())
        if (auto* startStop = dynamic_cast<Fx::ParticlesStartStop*>(component))
        {
            EXPECT_TRUE(startStop->getParticleComponent());
            runTimes.push_back(startStop->getTimeLeft());
        }
    // Before the first update the time left equals the run time of the entry, in the order of the
    // file.
    EXPECT_EQ(runTimes, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(node->getComponents().size(), 4u);

    // At most 40 * 0.25 = 10 s, well beyond the longest run time of 2 s plus the life of the last
    // sparks.
    for (int update = 0; update < 40 && !node->getComponents().empty(); ++update)
        scene_.update(0.25f);
    EXPECT_TRUE(node->getComponents().empty());
    EXPECT_EQ(spawnedNodes(), std::vector<SceneNode*>{node}) << "the node stays";
    EXPECT_TRUE(node->isEnabled());
}
}
