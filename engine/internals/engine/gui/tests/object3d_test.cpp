/*
 * Loads small layouts holding one object3d widget and checks the scene subtree, particles,
 * animations, log messages and hit tests that result. Where a test needs ready-made scenes, it
 * registers them with the scene manager before loadWidget writes and loads the layout that names
 * them. The test then inspects the widget's scene node. The scene manager and the captured log
 * outlive a single test, so scene names differ between tests and the log is cleared where old
 * messages could mislead.
 */
#include "engine/internals/engine/gui/object3d.h"
#include "engine/internals/engine/gui/tests/gui_drawing_world.h"
#include "engine/internals/engine/gui/tests/gui_test_support.h"
#include "engine/internals/engine/gui/tests/object3d_test_support.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace GuiTest;

namespace
{
// Initialising a namespace-scope variable runs before main, so the environment is registered in
// time for RUN_ALL_TESTS. GoogleTest owns the object and deletes it.
const auto* const world = ::testing::AddGlobalTestEnvironment(new Object3dWorld);

std::string sampleParticles()
{
    std::ifstream file(ORB_PARTICLE_LAYOUTS_DIR "/moving_sparks.psysl");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Counts components on this node alone, not on its children, so the tests can tell exactly which
// node received particles.
size_t particlesOn(const SceneNode& node)
{
    size_t count = 0;
    for (SceneNodeComponent* component : node.getComponents())
        if (ParticleMesh::asParticleComponent(*component))
            ++count;
    return count;
}

class Object3dTest : public LayoutTest
{
protected:
    // Puts the widget at (512, 384), the screen point the hit tests treat as the centre. The
    // manager may be null after a failed load, so callers that go on to use it assert it first.
    std::unique_ptr<Gui::GuiManager> loadWidget(const std::string& body)
    {
        write("menu.gui", "<gui><object3d id=\"obj\"><position x=\"512\" y=\"384\"/>" + body + "</object3d></gui>");
        std::unique_ptr<Gui::GuiManager> manager = load("/menu.gui");
        if (manager)
        {
            manager->update(0.0f);
            // The casts make this a floating-point division; in integers a ratio such as 1024 /
            // 768 would become 1 and distort the rays of the hit tests.
            manager->getScene().getOrthoCamera()->updateView(float(Gui::GuiManager::kWidth) /
                                                             float(Gui::GuiManager::kHeight));
        }
        return manager;
    }
};

TEST_F(Object3dTest, ScenesHangUnderTheWidgetWithTheirOwnParticles)
{
    // The layout asks for these names with a .dae suffix and is still expected to find the scenes
    // registered without it.
    registerScene("/scenes/particles_a", treeScene());
    registerScene("/scenes/particles_b", treeScene());
    write("fx/sparks.psysl", sampleParticles());
    std::unique_ptr<Gui::GuiManager> manager = loadWidget(R"(<scenes>
  <scene src="/scenes/particles_a.dae">
    <connected_particles>
      <nodes_auto><particles src="fx/sparks.psysl"/></nodes_auto>
      <node name="hand"><particles src="fx/sparks.psysl" presim="0.5"/><particles src="fx/sparks.psysl"/></node>
      <node name="nowhere"><particles src="fx/sparks.psysl"/></node>
      <node name="body"><particles src="fx/missing.psysl"/></node>
    </connected_particles>
  </scene>
  <scene src="/scenes/particles_b.dae" no_hide_masks="true"/>
</scenes>)");
    ASSERT_TRUE(manager);
    SceneNode& node = find<Gui::Object3d>(*manager, "obj").getSceneNode();
    std::vector<std::string> children;
    for (const SceneNode& child : node.getChildren())
        children.push_back(child.getName().text);
    // The scene with no_hide_masks sits under an extra node named "!", which is also why its
    // subtree counts one node more below.
    ASSERT_EQ(children, (std::vector<std::string>{"_root", "!"}));

    SceneNode& first = node.getChildren().front();
    EXPECT_EQ(particlesOn(first), 1u); // the scene's root starts with "_" too
    EXPECT_EQ(particlesOn(*first.findNode("_spark")), 1u);
    EXPECT_EQ(particlesOn(*first.findNode("_tip")), 1u);
    // Two particles elements under one node element add up. The body node stays at 0 because its
    // particle file does not exist.
    EXPECT_EQ(particlesOn(*first.findNode("hand")), 2u);
    EXPECT_EQ(particlesOn(*first.findNode("body")), 0u);

    SceneNode& unmasked = node.getChildren().back();
    ASSERT_EQ(unmasked.countSubtree(), first.countSubtree() + 1);
    std::vector<SceneNode*> second;
    unmasked.collectSubtree(second);
    for (const SceneNode* n : second)
        EXPECT_EQ(particlesOn(*n), 0u) << n->getName().text;

    // A wrong node name or particle file costs one log entry, while the rest of the scene still
    // gets its particles.
    EXPECT_EQ(LogCapture::instance().count("Gui::Object3d: can't find node \"nowhere\" for particles!"), 1u);
    EXPECT_EQ(LogCapture::instance().count("Gui::Object3d: failed to load particles from \"/fx/missing.psysl\"!"), 1u);
}

TEST_F(Object3dTest, AnimationIsFoundUnderTheAnimNameAndPlaysOnlyWhenAsked)
{
    registerScene("/scenes/animated", treeScene(true));
    std::unique_ptr<Gui::GuiManager> manager = loadWidget(R"(<scenes>
  <scene src="/scenes/animated" anim_name="wave"/>
  <scene src="/scenes/animated" play_looped="true"/>
</scenes>)");
    ASSERT_TRUE(manager);
    SceneNode& node = find<Gui::Object3d>(*manager, "obj").getSceneNode();
    SceneNode& still = node.getChildren().front();
    SceneNode& playing = node.getChildren().back();
    EXPECT_FALSE(still.isAnimationSetPlaying("wave"));
    EXPECT_TRUE(playing.isAnimationSetPlaying("anim"));
    // The result of 1 shows that the set is known as "wave": body is the one node with a set.
    // Without anim_name the same set answers to "anim", as the playing scene shows.
    EXPECT_EQ(still.playAnimationSetRecursive("wave", true), 1u);
    EXPECT_TRUE(still.isAnimationSetPlaying("wave"));
}

TEST_F(Object3dTest, SceneThatDoesNotLoadShowsTheDefaultScene)
{
    std::unique_ptr<Gui::GuiManager> manager = loadWidget(R"(<scenes><scene src="/scenes/none"/></scenes>)");
    ASSERT_TRUE(manager);
    SceneNode& node = find<Gui::Object3d>(*manager, "obj").getSceneNode();
    // Two nodes are the widget's own node and a single child without components standing in for
    // the scene.
    ASSERT_EQ(node.countSubtree(), 2u);
    EXPECT_TRUE(node.getChildren().front().getComponents().empty());
}

TEST_F(Object3dTest, MissingRequiredAttributesFailTheLayout)
{
    registerScene("/scenes/attributes", treeScene());
    const struct
    {
        const char* body;
        const char* attribute;
    } cases[] = {
        {"<scenes><scene/></scenes>", "src"},
        {R"(<scenes><scene src="/scenes/attributes"><connected_particles><node/></connected_particles></scene></scenes>)",
         "name"},
        {R"(<scenes><scene src="/scenes/attributes"><connected_particles><nodes_auto><particles/></nodes_auto>)"
         R"(</connected_particles></scene></scenes>)",
         "src"},
        {"<ray_cast/>", "ignore_textures"},
    };
    for (const auto& c : cases)
    {
        // Two neighbouring cases could share an attribute name, so an entry left from an earlier
        // case must not satisfy the check.
        LogCapture::instance().clear();
        loadWidget(c.body);
        EXPECT_TRUE(LogCapture::instance().contains(std::string("absent attribute \"") + c.attribute + "\"")) << c.body;
    }
}

// The GUI camera's rays fan out from its position, so a point of the screen
// meets the quad (200 pixels wide, at the widget's depth) about halfway
// towards the screen centre. The right quarter of its texture is transparent.
TEST_F(Object3dTest, HitTestsCastRaysThroughTheGuiCamera)
{
    registerScene("/scenes/hits", treeScene());
    // With the halving, 180 pixels right of the centre meets the quad near x = 90, where u is
    // about (90 + 100) / 200 = 0.95: on the quad, but transparent. 300 pixels lands near 150, past
    // the edge at 100, so it misses whether or not textures count.
    const struct
    {
        int x;
        int y;
        bool hit;
        bool hitIgnoringTextures;
    } cases[] = {
        {512, 384, true, true},        // the centre maps to (0, 0)
        {462, 334, true, true},        // above and left of the centre
        {512 + 180, 384, false, true}, // over a transparent texel
        {512 + 300, 384, false, false}, {512, 384 - 300, false, false},
    };
    for (const char* rayCast : {"", R"(<ray_cast ignore_textures="false"/>)", R"(<ray_cast ignore_textures="true"/>)"})
    {
        std::unique_ptr<Gui::GuiManager> manager =
            loadWidget(std::string(R"(<scenes><scene src="/scenes/hits"/></scenes>)") + rayCast);
        ASSERT_TRUE(manager);
        const auto& widget = find<Gui::Object3d>(*manager, "obj");
        const bool ignoring = widget.getIgnoreTextures();
        // The expected flag is read from the element's own text, so just the variant containing
        // "true" may ignore textures.
        EXPECT_EQ(ignoring, std::string(rayCast).find("true") != std::string::npos);
        for (const auto& c : cases)
            EXPECT_EQ(widget.isPointInside(c.x, c.y), ignoring ? c.hitIgnoringTextures : c.hit)
                << c.x << "," << c.y << " " << rayCast;
    }
}
}
