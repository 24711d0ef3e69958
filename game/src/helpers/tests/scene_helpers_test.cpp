// Look-ups of named nodes, scene lists with their masks, COLLADA scenes and
// the subtree queries.
#include "game/src/helpers/particle_set_component.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/helpers/scene_loader.h"
#include "game/src/helpers/tests/data_test_world.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "game/src/helpers/tests/mounted_scratch.h"

#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_man.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_patch2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// No file is written at this path. It serves as the base for relative names in a list: "one.scn"
// becomes "/scratch/one.scn".
const char* const ListPath = "/scratch/list.xml";
const char* const Sparks = "/particles/sample_sparks.psysl";

// Two names with a leading underscore at different depths: _a at the top and _c below the plain
// node b. That lets the tests tell a search of the whole tree from one of the top nodes.
const char* const MaskedCollada = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_visual_scenes><visual_scene id="s">
    <node id="_a" name="_a"/><node id="b" name="b"><node id="_c" name="_c"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>)";

// The scratch folder and the SceneMan are shared by the whole suite, while scene_ is new for each
// test, so attached nodes do not carry over. The tests rely on two name prefixes: a leading "_"
// marks a mask to be hidden, and a leading "!" shields the nodes below it from that.
class SceneHelpersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new MountedScratch;
        scratch_->write("one.scn", R"(<scene><object2d name="_mask"/><node name="!keep"><children>
            <object2d name="_kept"/></children></node></scene>)");
        scratch_->write("three.scn", R"(<scene><node name="three"/></scene>)");
        // The root is called scenes instead of scene, which makes loading this file throw.
        scratch_->write("sceneless.scn", R"(<scenes><node name="never"/></scenes>)");
        scratch_->write("masked.dae", MaskedCollada);
        SceneMan::initialize();
    }
    static void TearDownTestSuite()
    {
        // Taken down in the reverse order of the set-up, so the scratch files outlive the
        // SceneMan.
        SceneMan::shutdown();
        delete scratch_;
    }
    void SetUp() override { LogCapture::instance().clear(); }

    // Attaches the scene list "<list>" + body + "</list>" under the world.
    void attach(const std::string& body, std::vector<std::string>* dependencies = nullptr)
    {
        TiXmlDocument document;
        // A failed ASSERT ends this helper but not the calling test, which then goes on with
        // nothing attached.
        ASSERT_TRUE(TiXmlExt::parseDocument(document, "<list>" + body + "</list>"));
        Helpers::attachScenesFromXml(dependencies, *document.RootElement(), world(), ListPath);
    }
    SceneNode& world() { return scene_.getWorld(); }
    SceneNode* find(const char* name) { return world().findNode(CrcString(name)); }
    // The first renderable component decides, and a node without one counts as not drawn.
    static bool drawn(SceneNode& node)
    {
        for (SceneNodeComponent* component : node.getComponents())
            if (RenderableComponent* renderable = component->asRenderable())
                return renderable->isVisible();
        return false;
    }
    static int particleComponents(const SceneNode& node)
    {
        int count = 0;
        for (SceneNodeComponent* component : node.getComponents())
            count += dynamic_cast<ParticleMesh::Component*>(component) != nullptr;
        return count;
    }
    static std::vector<std::string> errors() { return loggedErrors(LogCapture::instance()); }

    static inline MountedScratch* scratch_ = nullptr;
    Scene2d scene_{"scene_helpers_test", 1024, 768};
};

TEST_F(SceneHelpersTest, LookUpsFindTheFirstNodeDepthFirst)
{
    SceneNode& a = *scene_.createNode(CrcString("twin"));
    SceneNode& b = *scene_.createNode(CrcString("twin"));
    SceneNode& disc = *scene_.createObject2d(CrcString("disc3"));
    world().attachChild(a);
    a.attachChild(disc);
    world().attachChild(b);

    EXPECT_EQ(&Helpers::getSceneNodeChecked(CrcString("twin"), world()), &a);
    // The search includes the node it starts from: b has no children and finds itself.
    EXPECT_EQ(&Helpers::getSceneNodeChecked(CrcString("twin"), b), &b);
    EXPECT_EQ(Helpers::getSceneNodeSoftCheckedFormatted("disc%d", 3, world()), &disc);
    EXPECT_EQ(Helpers::getSceneNodeSoftChecked<SceneObject2d>("disc%d", 3, world()), &disc);
    EXPECT_TRUE(errors().empty());

    // The node exists but is an object and not a patch, so the soft look-up returns null and logs
    // the wrong type.
    EXPECT_EQ(Helpers::getSceneNodeSoftChecked<ScenePatch2d>(CrcString("disc3"), world()), nullptr);
    EXPECT_TRUE(LogCapture::instance().contains("scene node \"disc3\" has wrong type"));

    LogCapture::instance().clear();
    EXPECT_EQ(Helpers::getSceneNodeSoftChecked(CrcString("none"), world()), nullptr);
    EXPECT_TRUE(LogCapture::instance().contains("scene node \"none\" not found"));
    LogCapture::instance().clear();
    // Both kinds of look-up log a missing node, but the checked one throws where the soft one
    // returns null.
    EXPECT_THROW(Helpers::getSceneNodeCheckedFormatted("disc%d", 4, world()), std::runtime_error);
    EXPECT_TRUE(LogCapture::instance().contains("scene node \"disc4\" not found"));

    LogCapture::instance().clear();
    // Here a missing node is an ordinary answer: null, with nothing logged.
    EXPECT_EQ(Helpers::findBrokenLampNode(world(), 2), nullptr);
    EXPECT_TRUE(errors().empty());
}

TEST_F(SceneHelpersTest, AListHidesMasksExceptBelowAShield)
{
    std::vector<std::string> dependencies;
    attach(R"(<scene src="one.scn"/><scene><object2d name="_inline"/><object2d name="shown"/></scene>)", &dependencies);
    // The inline scene adds no dependency, as it comes from no file of its own.
    EXPECT_EQ(dependencies, std::vector<std::string>{"/scratch/one.scn"});
    EXPECT_FALSE(drawn(*find("_mask")));
    EXPECT_FALSE(drawn(*find("_inline")));
    // Its name starts like a mask, but it sits below "!keep" in one.scn and so stays visible.
    EXPECT_TRUE(drawn(*find("_kept")));
    EXPECT_TRUE(drawn(*find("shown")));
}

TEST_F(SceneHelpersTest, AMissingSceneFileEndsTheListWithoutHidingMasks)
{
    attach(R"(<scene src="one.scn"/><scene src="missing.scn"/><scene src="three.scn"/>)");
    EXPECT_TRUE(find("_mask"));
    // one.scn was attached before the missing file, yet its mask is still drawn: ending the list
    // early also leaves out the hiding.
    EXPECT_TRUE(drawn(*find("_mask")));
    EXPECT_FALSE(find("three"));
    EXPECT_TRUE(LogCapture::instance().contains("could not open file \"/scratch/missing.scn\""));
}

TEST_F(SceneHelpersTest, ASceneFileThatFailsIsLoggedAndTheNextLoads)
{
    attach(R"(<scene src="one.scn"/><scene src="sceneless.scn"/><scene src="three.scn"/>)");
    // Unlike a missing file, one that throws while loading costs just its own scene: three.scn
    // still loads, and the masks are hidden at the end.
    EXPECT_TRUE(LogCapture::instance().contains("could not parse file \"/scratch/sceneless.scn\": "
                                                "TiXmlExt::ElementException caught"));
    EXPECT_FALSE(find("never"));
    EXPECT_TRUE(find("three"));
    EXPECT_FALSE(drawn(*find("_mask")));
}

TEST_F(SceneHelpersTest, AMissingMandatoryAttributeReachesTheCaller)
{
    // The same kind of mistake written inline is not caught and logged as for a scene file; the
    // exception passes through attachScenesFromXml.
    EXPECT_THROW(attach(R"(<scene><node><animation/></node></scene>)"), TiXmlExt::AttributeException);
    EXPECT_THROW(attach(R"(<scene dae="masked.dae"><connected_particles><node/></connected_particles></scene>)"),
                 TiXmlExt::AttributeException);
}

TEST_F(SceneHelpersTest, ACollAdaSceneWithoutMaskHidingHangsBelowAShield)
{
    attach(R"(<scene dae="masked.dae" no_hide_masks="1"><position x="1" y="2" z="3"/></scene>)");
    SceneNode* a = find("_a");
    ASSERT_TRUE(a);
    // The expected chain is world, then a node named "!", then the copy with the position from the
    // list, then _a. The shield above the copy is what keeps a later hiding of masks away from it.
    SceneNode* copy = a->getParent();
    EXPECT_EQ(copy->getPosition(), Vector3(1, 2, 3));
    ASSERT_TRUE(copy->getParent());
    EXPECT_EQ(copy->getParent()->getName().text, "!");
    EXPECT_EQ(copy->getParent()->getParent(), &world());
}

TEST_F(SceneHelpersTest, ParticlesGoToEveryMaskAndToNamedNodes)
{
    attach(std::string(R"(<scene dae="masked.dae"><connected_particles>
        <nodes_auto><particles src=")") +
           Sparks + R"("/><particles src=")" + Sparks + R"(" presim="1"/></nodes_auto>
        <node name="b"><particles src=")" +
           Sparks + R"("/></node>
        <node name="nowhere"><particles src=")" +
           Sparks + R"("/></node>
        </connected_particles></scene>)");
    // nodes_auto lists two particles, and each mask gets both, including _c, which lies below b.
    // The plain node b gets just the one listed under its name, and the unknown name is logged
    // without ending the list.
    EXPECT_EQ(particleComponents(*find("_a")), 2);
    EXPECT_EQ(particleComponents(*find("_c")), 2);
    EXPECT_EQ(particleComponents(*find("b")), 1);
    EXPECT_TRUE(LogCapture::instance().contains("Can't find node 'nowhere' for particles"));
}

TEST_F(SceneHelpersTest, CenterOfAnObject)
{
    SceneObject2d& object = *scene_.createObject2d(CrcString("o"));
    world().attachChild(object);
    object.setPosition(Vector3(100, 50, 2));
    object.setPivot(Vector2(10, 20));
    object.setSize(40, 30);
    scene_.forceRefresh();
    // Position minus pivot plus half the size: 100 - 10 + 40 / 2 = 110 and 50 - 20 + 30 / 2 = 45,
    // with z kept at 2.
    EXPECT_EQ(Helpers::getCenter(object), Vector3(110, 45, 2));
}

TEST_F(SceneHelpersTest, KillingParticlesReachesChildrenOnlyWhenRecursive)
{
    SceneNode& parent = *scene_.createNode(CrcString("parent"));
    SceneNode& child = *scene_.createObject2d(CrcString("child"));
    world().attachChild(parent);
    parent.attachChild(child);
    // release() is needed because the node keeps the raw pointer; otherwise the unique_ptr would
    // delete the component at the end of this statement.
    parent.attachComponent(SceneUtils::loadParticlesComponent(Sparks, 0.0f).release());
    parent.attachComponent(new ParticleSetComponent(false));
    child.attachComponent(SceneUtils::loadParticlesComponent(Sparks, 0.0f).release());

    Helpers::killParticleComponents(parent, false);
    // The parent holds both kinds, a particle mesh and a particle set, and both must be marked.
    for (SceneNodeComponent* component : parent.getComponents())
        EXPECT_TRUE(component->isMarkedForDestruction());
    for (SceneNodeComponent* component : child.getComponents())
        EXPECT_EQ(component->isMarkedForDestruction(), false) << "the child's picture and particles run on";

    Helpers::killParticleComponents(parent, true);
    // Killing marks a component and does not detach it at once, so the child's particles are still
    // counted.
    EXPECT_EQ(particleComponents(child), 1);
    // The child's other components, such as its picture, must stay unmarked.
    for (SceneNodeComponent* component : child.getComponents())
        EXPECT_EQ(component->isMarkedForDestruction(), dynamic_cast<ParticleMesh::Component*>(component) != nullptr);
}

TEST_F(SceneHelpersTest, ALoadedSubtreeHasNoUnloadedTexture)
{
    SceneNode& parent = *scene_.createNode(CrcString("parent"));
    SceneObject2d& loaded = *scene_.createObject2d(CrcString("loaded"));
    world().attachChild(parent);
    parent.attachChild(loaded);
    loaded.setTexture(TextureMan::instance()->loadResource("/common/white")->createInst().get());
    // The texture belongs to the child while the question is put to the parent, so the answer
    // covers the subtree.
    EXPECT_FALSE(Helpers::hasUnloadedTextures(parent));
}
}
