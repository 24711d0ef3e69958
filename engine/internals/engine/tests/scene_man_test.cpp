/*
 * Checks how the scene manager turns files into scenes and what it hands out when it cannot. A
 * test writes files into a virtual folder, loads a name without its extension and then looks at
 * the resulting tree, or expects the shared default scene together with a line in the log.
 * Archives are built from Cbf descriptions by the helpers below, which lets a test spoil a single
 * value of an otherwise sound file. The manager is started and shut down around each test, so no
 * loaded scene carries over, and the log is cleared wherever a case needs its own lines.
 */
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_man.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/tests/cbf_writer.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/engine/material_params.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using RsTest::VirtualFolder;

// Gives the names in tree order, so that one comparison checks number, names and order of the
// children.
std::vector<std::string> childNames(const SceneNode& node)
{
    std::vector<std::string> names;
    for (const SceneNode& child : node.getChildren())
        names.push_back(child.getName().text);
    return names;
}

// The index must be below the number of children: the iterator is advanced without a check.
const SceneNode& childAt(const SceneNode& node, std::size_t index)
{
    auto it = node.getChildren().begin();
    std::advance(it, index);
    return *it;
}

// A mesh whose parts agree: three vertices, one set of texture coordinates with 3 times 2 values,
// and indices from 0 to 2. The tests for damaged archives change one part and rely on the rest
// being valid.
Cbf::Mesh triangle()
{
    Cbf::Mesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.channels = {{{0, 0, 1, 0, 0, 1}, 2}};
    mesh.indices = {0, 1, 2};
    mesh.floatParams = {{MaterialParams::hashName("glow"), 0.75f}};
    mesh.opacity = 0.5f;
    return mesh;
}

Cbf::Node plainNode(const std::string& name)
{
    Cbf::Node node;
    node.name = name;
    return node;
}

// A world with a meshed node, a camera and an animated node, separated by
// entries of types the loader skips.
Cbf::Node roomWorld()
{
    Cbf::Node table = plainNode("table");
    table.position = Vector3(1, 2, 3);
    // A component type the loader does not know. It must be skipped without losing the mesh of the
    // same node.
    table.foreignComponents = {7};
    table.meshes = {triangle()};

    Cbf::Node eye = plainNode("eye");
    eye.cameraFov = 60.0f;

    Cbf::AnimationSet glow;
    glow.name = "glow";
    glow.looped = true;
    // The values are start, priority, weight, looped, type and keys. This member moves from x = 0
    // to x = 4 within two seconds; the next one has no keys and serves to check the other fields.
    glow.members.push_back({0.0f, 0, 1.0f, false, 1, {{Vector3(0, 0, 0), 0.0f}, {Vector3(4, 0, 0), 2.0f}}});
    glow.members.push_back({0.5f, 2, 0.25f, true, 3, {}});
    Cbf::Node lamp = plainNode("lamp");
    // The first slot is left empty on purpose: the loaded node has to keep it, so that the set
    // stays at index 1.
    lamp.sets = {std::nullopt, glow};

    Cbf::Node world = plainNode("room");
    // The number before each list is the type of the entry. Types 1 and 3 become plain nodes and a
    // camera; 2 and 8 are unknown and stand between the others, so a skip that ended at the wrong
    // place would spoil the nodes after it.
    world.children = {{1, {table}}, {2, {}}, {3, {eye}}, {8, {}}, {1, {lamp}}};
    return world;
}

// A small COLLADA document with one node inside another. Each name also serves as the id, so a
// lookup finds the node by either.
std::string minimalDae(const std::string& outer, const std::string& inner)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit meter="1" name="meter"/><up_axis>Y_UP</up_axis></asset>
  <library_visual_scenes>
    <visual_scene id="scene" name="scene">
      <node id=")" +
           outer + R"(" name=")" + outer + R"(" type="NODE">
        <translate sid="translate">1 2 3</translate>
        <node id=")" +
           inner + R"(" name=")" + inner + R"(" type="NODE"/>
      </node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// One position animation, from the origin to x = 10 within one second, used as the content of an
// .animset file.
const char* const kSlideSet = R"(<animation_set>
  <animation applier="position" priority="0" weight="1" start="0" looped="0" type="keys">
    <keys type="vector3"><vector3><key time="0">0 0 0</key><key time="1">10 0 0</key></vector3></keys>
  </animation>
</animation_set>)";

// Starts a new manager for each test. files_ is a member, so the folder is there before SetUp and
// is removed after TearDown, and the manager does not outlive the files it reads.
class SceneManTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log capture is shared by the whole program, so lines of earlier tests have to go.
        // Clearing before initialize keeps what the start of the manager itself logs.
        log_.clear();
        SceneMan::initialize();
    }

    void TearDown() override { SceneMan::shutdown(); }

    static SceneMan& scenes() { return *SceneMan::instance(); }
    static const ResourceScene* defaultScene() { return scenes().getDefaultResource().get(); }

    // Loaded through the manager, which never gives null.
    static boost::intrusive_ptr<ResourceScene> load(const std::string& name)
    {
        boost::intrusive_ptr<ResourceScene> resource = scenes().loadResource(name);
        EXPECT_TRUE(resource && resource->scene);
        return resource;
    }

    // Compares the object, not its content: a failed load hands out the one shared default. The
    // name has to be the one given to load, as the log line quotes it.
    void expectDefault(const boost::intrusive_ptr<ResourceScene>& resource, const std::string& name)
    {
        EXPECT_EQ(resource.get(), defaultScene()) << name;
        EXPECT_TRUE(log_.contains("resource \"" + name + "\" load failed. Replacing with default")) << name;
    }

    LogCapture& log_ = LogCapture::instance();
    VirtualFolder files_;
};

TEST_F(SceneManTest, DefaultSceneHoldsOnlyItsWorldAndStandsInForMissingNames)
{
    const ResourceScene& fallback = *defaultScene();
    EXPECT_EQ(fallback.scene->getName(), "DefaultResourceScene");
    EXPECT_TRUE(fallback.scene->getWorld().getChildren().empty());
    expectDefault(load("/scenes/nowhere"), "/scenes/nowhere");
}

// Names are lower-cased before they are looked up, so a scene whose file is
// named with capitals is refused; one line says which files were looked for.
// A file that is there but does not read has its own line instead.
TEST_F(SceneManTest, AFailedSceneNamesTheFilesLookedForWhenNoneIsThere)
{
    files_.write("/scenes/Cellar.xdae", "<xdae/>");
    files_.write("/scenes/broken.cbf", "damaged");
    struct Case
    {
        const char* name;
        const char* message; // null: no such line
    };
    const Case cases[] = {
        {"/scenes/Cellar.xdae", "SceneMan: File '/scenes/Cellar.xdae' doesn't exist (names are looked up in lower "
                                "case: '/scenes/cellar.xdae', '/scenes/cellar.cbf', '/scenes/cellar.dae')"},
        {"/scenes/broken", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lines are counted below, so those of the previous case must not add to them.
        log_.clear();
        expectDefault(load(c.name), c.name);
        EXPECT_EQ(log_.count("doesn't exist"), c.message ? 1u : 0u);
        if (c.message)
            EXPECT_TRUE(log_.contains(c.message));
    }
}

TEST_F(SceneManTest, ArchiveBuildsTheWholeTreeAndSkipsForeignEntries)
{
    files_.write("/scenes/room.cbf", Cbf::sceneFile(roomWorld()));
    const boost::intrusive_ptr<ResourceScene> room = load("/scenes/room");
    ASSERT_NE(room.get(), defaultScene());
    const SceneNode& world = room->scene->getWorld();
    EXPECT_EQ(room->scene->getName(), "/scenes/room");
    EXPECT_EQ(world.getName().text, "room");
    ASSERT_EQ(childNames(world), (std::vector<std::string>{"table", "eye", "lamp"}));
    // Two entries, of types 2 and 8, and one component, of type 7, are unknown; each leaves one
    // line.
    EXPECT_EQ(log_.count("Attempting to load unknown scene node type. Skipping."), 2u);
    EXPECT_EQ(log_.count("Attempting to load unknown scene node component type. Skipping."), 1u);

    const SceneNode& table = childAt(world, 0);
    EXPECT_EQ(table.getPosition(), Vector3(1, 2, 3));
    // One component is left of the two stored, the mesh; the unknown one leaves no empty place in
    // the list.
    ASSERT_EQ(table.getComponents().size(), 1u);
    const auto* component = dynamic_cast<const MeshComponent*>(table.getComponents().front());
    ASSERT_TRUE(component);
    EXPECT_EQ(component->getOpacity(), 0.5f);
    const Mesh& mesh = *component->getMeshInst()->getMesh();
    EXPECT_EQ(mesh.getMeshType(), 1);
    EXPECT_EQ(mesh.getVertexData().getNumVertices(), 3u);
    EXPECT_EQ(mesh.getVertexData().getTexChannelDimensions(0), 2u);
    EXPECT_EQ(mesh.getIndexData().getNumIndices(), 3u);
    MaterialInst* material = component->getMeshInst()->getMaterialInst();
    ASSERT_TRUE(material);
    // Comparing pointers works because the manager returns the same material for the same name.
    EXPECT_EQ(material->getMaterial(), MaterialMan::instance()->loadResource("materials/quad_tex").get());
    EXPECT_EQ(material->getParams().getFloats().at(MaterialParams::hashName("glow")), 0.75f);

    const auto* eye = dynamic_cast<const SceneCameraPerspective*>(&childAt(world, 1));
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->getFov(), 60.0f);

    // Unlike skipped components, the empty slot is kept, so the index of the set is the one it was
    // stored under.
    const auto& slots = childAt(world, 2).getAnimationController().getSlots();
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_FALSE(slots[0].has_value());
    ASSERT_TRUE(slots[1].has_value());
    const AnimationSet<SceneNode>& glow = slots[1]->instance->getSet();
    EXPECT_EQ(glow.getName().text, "glow");
    ASSERT_EQ(glow.getNumAnimations(), 2u);
    EXPECT_TRUE(glow.getMember(0).isPlayable());
    const auto& faded = glow.getMember(1);
    // The same numbers as in roomWorld: start 0.5, priority 2, weight 0.25 and looped. They are
    // kept although the member has no animation to play.
    EXPECT_EQ(faded.start, 0.5f);
    EXPECT_EQ(faded.priority, 2u);
    EXPECT_EQ(faded.weight, 0.25f);
    EXPECT_TRUE(faded.looped);
    EXPECT_FALSE(faded.animation) << "a float key animation is stored without its keys";
    EXPECT_FALSE(log_.contains("debug check"));
}

TEST_F(SceneManTest, TruncatedArchiveGivesTheDefaultScene)
{
    const Cbf::Bytes whole = Cbf::sceneFile(roomWorld());
    // From an empty file to one that lacks its last byte, with cuts near the start and in the
    // middle, so that different parts of the reader meet the end of the data.
    const std::size_t cuts[] = {0, 3, 60, whole.size() / 3, whole.size() / 2, whole.size() - 1};
    for (std::size_t cut : cuts)
    {
        log_.clear();
        // Each cut gets its own file name, so a result is not taken over from the cut before.
        const std::string name = "/scenes/cut" + std::to_string(cut);
        files_.write(name + ".cbf", whole.substr(0, cut));
        expectDefault(load(name), name);
        EXPECT_TRUE(log_.contains("unexpected end of data")) << cut;
        EXPECT_TRUE(log_.contains("loadCbf: error while loading '" + name + ".cbf'")) << cut;
    }
}

TEST_F(SceneManTest, DamagedOrForeignArchivesAreRefusedBeforeTheyAllocate)
{
    // Builds a sound archive with one meshed node and lets the caller change that node before it
    // is written. The change runs after the mesh is set, so it can also alter meshes[0].
    const auto withNode = [](auto change) {
        Cbf::Node node = plainNode("damaged");
        node.meshes = {triangle()};
        change(node);
        Cbf::Node world = plainNode("world");
        world.children = {{1, {node}}};
        return Cbf::sceneFile(world);
    };
    // 1073741824 in decimal, the number the messages quote. It is written in place of the true
    // count, so the reader has to compare it with the data that is left before it reserves memory.
    const std::uint32_t huge = 0x40000000;
    struct Case
    {
        const char* name;
        Cbf::Bytes bytes;
        const char* message;
    };
    // Each entry holds the name, the archive and a part of the expected message. For the picture
    // the length of 29 is passed as well, because its bytes contain zeros, at which a plain
    // literal would end.
    const Case cases[] = {
        {"components", withNode([&](Cbf::Node& node) { node.storedComponentCount = huge; }),
         "SceneNode::serialize - 1073741824 components stored, more than the data can hold"},
        {"slots", withNode([&](Cbf::Node& node) { node.storedSlotCount = huge; }), "1073741824 animation slots stored"},
        {"children", withNode([&](Cbf::Node& node) { node.storedChildCount = huge; }),
         "SceneNode::serialize - 1073741824 children stored, more than the data can hold"},
        {"keys", withNode([&](Cbf::Node& node) {
             // One key is really there while the stored count claims more than a thousand million.
             Cbf::Member member{0, 0, 1, false, 1, {{Vector3(1, 1, 1), 1.0f}}};
             member.storedKeyCount = huge;
             node.sets = {Cbf::AnimationSet{"moves", {member}, false}};
         }),
         "1073741824 elements stored"},
        {"vector", withNode([&](Cbf::Node& node) { node.meshes[0].storedPositionCount = huge; }),
         "1073741824 elements stored"},
        {"normals", withNode([](Cbf::Node& node) {
             // Two normals for three vertices.
             node.meshes[0].normals = {{0, 0, 1}, {0, 0, 1}};
             node.meshes[0].format = 1;
         }),
         "a vertex array does not match the vertex count"},
        {"colours", withNode([](Cbf::Node& node) {
             // Four colours for three vertices: too many is refused just as too few is.
             node.meshes[0].colours = {1, 2, 3, 4};
         }),
         "a vertex array does not match the vertex count"},
        {"no dimensions", withNode([](Cbf::Node& node) {
             node.meshes[0].channels[0] = {{}, 0};
         }),
         "other than 1 to 4 dimensions"},
        {"five dimensions", withNode([](Cbf::Node& node) {
             // 15 values are 3 times 5, which fits the vertex count, so only the number of
             // dimensions can be the reason for the refusal.
             node.meshes[0].channels[0] = {std::vector<float>(15, 0.0f), 5};
         }),
         "other than 1 to 4 dimensions"},
        {"coordinates", withNode([](Cbf::Node& node) { node.meshes[0].channels[0].coords.resize(4); }),
         "texture coordinates do not match the vertex count"},
        {"channels", withNode([](Cbf::Node& node) {
             // Each of the nine sets has 3 times 1 values and is valid by itself; only their
             // number is too high.
             node.meshes[0].channels.assign(9, {std::vector<float>(3, 0.0f), 1});
         }),
         "more coordinate sets than a vertex can carry"},
        {"index", withNode([](Cbf::Node& node) {
             // Vertices are numbered 0 to 2, so 3 is the first index out of range.
             node.meshes[0].indices = {0, 1, 3};
         }),
         "an index points past the 3 vertices"},
        {"picture", Cbf::Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29), "Serialize:"},
        {"text", "<scene><node name=\"a\"/></scene>", "Serialize:"},
    };
    for (const Case& c : cases)
    {
        log_.clear();
        const std::string name = std::string("/scenes/") + c.name;
        files_.write(name + ".cbf", c.bytes);
        expectDefault(load(name), name);
        EXPECT_TRUE(log_.contains(c.message)) << c.name;
        EXPECT_TRUE(log_.contains("loadCbf: error while loading")) << c.name;
    }
}

TEST_F(SceneManTest, AKeyAnimationWithoutKeysIsLeftOutUnderTheFileName)
{
    Cbf::Member hollow{0.0f, 0, 1.0f, false, 1, {}};
    // The member has no keys to tell its kind by, so the flag marks it as an animation of
    // positions.
    hollow.positionKeys = true;
    const Cbf::Member moves{0.0f, 1, 1.0f, false, 1, {{Vector3(0, 0, 0), 0.0f}, {Vector3(4, 0, 0), 2.0f}}};
    Cbf::Node lamp = plainNode("lamp");
    lamp.sets = {Cbf::AnimationSet{"hollow", {hollow, moves}, true}};
    Cbf::Node world = plainNode("world");
    world.children = {{1, {lamp}}};
    files_.write("/scenes/hollow.cbf", Cbf::sceneFile(world));

    const boost::intrusive_ptr<ResourceScene> loaded = load("/scenes/hollow");
    ASSERT_NE(loaded.get(), defaultScene());
    EXPECT_TRUE(log_.contains("/scenes/hollow.cbf : AnimationSet \"hollow\": a stored key animation has 0 keys; "
                              "left out"));
    // Plays a copy, so the loaded resource stays as it was read. The copy also shows that a set
    // with a member lacking its animation can be cloned.
    const std::unique_ptr<Scene> copy(Scene::clone(*loaded->scene));
    const SceneNode& node = childAt(copy->getWorld(), 0);
    const AnimationSet<SceneNode>& set = node.getAnimationController().getSlots().at(0)->instance->getSet();
    // The member without keys stays in the set as an entry with no animation, so the one after it
    // keeps index 1.
    ASSERT_EQ(set.getNumAnimations(), 2u);
    EXPECT_FALSE(set.getMember(0).animation);
    EXPECT_TRUE(set.getMember(1).isPlayable());
    // One step of zero and two of half a second: an update has to pass over the empty member
    // without tripping a debug check.
    for (float dt : {0.0f, 0.5f, 0.5f})
        copy->update(dt);
    EXPECT_FALSE(log_.contains("debug check"));
}

TEST_F(SceneManTest, ExtensionsAreTriedInOrder)
{
    const auto worldNamed = [](const std::string& name) { return Cbf::sceneFile(plainNode(name)); };
    files_.write("/scenes/both.xdae", "<xdae/>");
    files_.write("/scenes/both.cbf", worldNamed("from archive"));
    files_.write("/scenes/both.dae", minimalDae("Door", "Handle"));
    files_.write("/scenes/older.cbf", worldNamed("from archive"));
    // Would fail if it were read. Since no line from the COLLADA loader appears, the search ended
    // at the archive found before it.
    files_.write("/scenes/older.dae", "not a document");
    // The composition wins over both other files. Its scene is named with the extension, while a
    // scene from an archive has the name without it.
    EXPECT_EQ(load("/scenes/both")->scene->getName(), "/scenes/both.xdae");
    EXPECT_EQ(load("/scenes/older")->scene->getWorld().getName().text, "from archive");
    EXPECT_FALSE(log_.contains("loadFromCollada"));
}

TEST_F(SceneManTest, AliasSharesTheSceneOfItsTarget)
{
    files_.write("/scenes/room.cbf", Cbf::sceneFile(plainNode("room")));
    // The target is given relative to the folder of the alias, and the line break after it must
    // not become part of the name.
    files_.write("/scenes/short.alias", "room\n");
    const boost::intrusive_ptr<ResourceScene> room = load("/scenes/room");
    EXPECT_EQ(load("/scenes/short").get(), room.get());
}

TEST_F(SceneManTest, ReloadSwapsTheSceneInsideTheObjectUsersHold)
{
    files_.write("/scenes/room.cbf", Cbf::sceneFile(plainNode("before")));
    const boost::intrusive_ptr<ResourceScene> held = load("/scenes/room");
    // Used only to compare addresses, never followed, because the reload puts another scene into
    // the object.
    const Scene* before = held->scene.get();

    files_.write("/scenes/room.cbf", Cbf::sceneFile(plainNode("after")));
    scenes().resourceChanged("/scenes/room.cbf");
    // Whoever holds the resource sees the new scene without loading again, as the object stays the
    // same and only its content is exchanged.
    EXPECT_EQ(load("/scenes/room").get(), held.get());
    EXPECT_NE(held->scene.get(), before);
    EXPECT_EQ(held->scene->getWorld().getName().text, "after");

    files_.write("/scenes/room.cbf", "damaged");
    scenes().resourceChanged("/scenes/room.cbf");
    EXPECT_TRUE(log_.contains("resource \"/scenes/room\" reload failed. Replacing with default"));
    // After a failed reload the name still leads to the object already held, which now contains a
    // copy of the default scene.
    EXPECT_EQ(load("/scenes/room").get(), held.get());
    EXPECT_EQ(held->scene->getName(), "DefaultResourceScene");
    EXPECT_NE(held->scene.get(), defaultScene()->scene.get()) << "a copy, not the default's own scene";

    // The default object itself is never overwritten by a later reload.
    const boost::intrusive_ptr<ResourceScene> missing = load("/scenes/later");
    // The name stands for the default object so far. Writing the new scene into that object would
    // change what other failed names show, so the file that has now appeared must get an object of
    // its own.
    files_.write("/scenes/later.cbf", Cbf::sceneFile(plainNode("arrived")));
    scenes().resourceChanged("/scenes/later.cbf");
    EXPECT_EQ(defaultScene()->scene->getName(), "DefaultResourceScene");
    EXPECT_EQ(load("/scenes/later")->scene->getWorld().getName().text, "arrived");
}

TEST_F(SceneManTest, CompositionsThatCannotBeReadGiveTheDefaultScene)
{
    struct Case
    {
        const char* name;
        const char* xdae;
        const char* message;
    };
    // In turn: XML that ends in the middle of a tag, a root of another name, and an import lacking
    // one of its two required attributes. Each makes the whole composition fail.
    const Case cases[] = {
        {"broken", "<xdae><dae src=\"a.dae\"", "loadXDAE: can't parse xml xdae file '/scenes/broken'"},
        {"rootless", "<scene/>", "loadXDAE: error while loading '/scenes/rootless.xdae'"},
        {"nosrc", "<xdae><dae anim_name=\"a\"/></xdae>", "absent attribute \"src\""},
        {"noanim", "<xdae><dae src=\"a.dae\"/></xdae>", "absent attribute \"anim_name\""},
    };
    for (const Case& c : cases)
    {
        log_.clear();
        const std::string name = std::string("/scenes/") + c.name;
        files_.write(name + ".xdae", c.xdae);
        expectDefault(load(name), name);
        EXPECT_TRUE(log_.contains(c.message)) << c.name;
    }
}

TEST_F(SceneManTest, CompositionWithoutImportsHoldsOnlyItsWorld)
{
    // An element the loader does not use is passed over; the composition still loads, with a world
    // that has no children.
    files_.write("/scenes/empty.xdae", "<xdae><other/></xdae>");
    const boost::intrusive_ptr<ResourceScene> empty = load("/scenes/empty");
    ASSERT_NE(empty.get(), defaultScene());
    EXPECT_EQ(empty->scene->getName(), "/scenes/empty.xdae");
    EXPECT_TRUE(empty->scene->getWorld().getChildren().empty());
}

TEST_F(SceneManTest, CompositionCopiesEachImportAndBindsAnimationSets)
{
    files_.write("/scenes/props/door.dae", minimalDae("Door", "Handle"));
    files_.write("/scenes/sets/slide.animset", kSlideSet);
    // Imports the same door twice, once by a path relative to the composition and once by a full
    // path, and binds the set to a different node each time. The third import, the set "gone" and
    // the node "Window" do not exist; none of them may stop the rest from loading.
    files_.write("/scenes/hall.xdae", R"(<xdae>
      <dae src="props/door.dae" anim_name="door_anim">
        <node name="Handle"><animset name="slide" src="sets/slide.animset"/></node>
      </dae>
      <dae src="/scenes/props/door.dae" anim_name="second_anim">
        <node name="Door">
          <animset name="gone" src="sets/missing.animset"/>
          <animset name="slide" src="sets/slide.animset"/>
        </node>
        <node name="Window"/>
      </dae>
      <dae src="props/absent.dae" anim_name="absent_anim"/>
    </xdae>)");
    const boost::intrusive_ptr<ResourceScene> hall = load("/scenes/hall");
    ASSERT_NE(hall.get(), defaultScene());
    const SceneNode& world = hall->scene->getWorld();
    ASSERT_EQ(std::distance(world.getChildren().begin(), world.getChildren().end()), 2)
        << "two copies of the door, nothing for the absent file";

    // The nodes are searched through non-const references, but the test only reads them.
    SceneNode& first = const_cast<SceneNode&>(childAt(world, 0));
    SceneNode& second = const_cast<SceneNode&>(childAt(world, 1));
    SceneNode* firstHandle = first.findNode(CrcString("Handle"));
    SceneNode* secondDoor = second.findNode(CrcString("Door"));
    ASSERT_TRUE(firstHandle && secondDoor);
    // Both handles come from one file and must still be different nodes, as each import has its
    // own copy.
    EXPECT_NE(firstHandle, second.findNode(CrcString("Handle")));
    // The first import names Handle and the second names Door, so in each copy exactly one of the
    // two nodes has the set. "slide" also has to arrive on the second door although "gone", listed
    // before it, could not be loaded.
    EXPECT_TRUE(firstHandle->findAnimationSetEntry(CrcString("slide")));
    EXPECT_FALSE(first.findNode(CrcString("Door"))->findAnimationSetEntry(CrcString("slide")))
        << "each element's nodes are looked up in its own copy";
    EXPECT_TRUE(secondDoor->findAnimationSetEntry(CrcString("slide")));
    EXPECT_FALSE(second.findNode(CrcString("Handle"))->findAnimationSetEntry(CrcString("slide")));

    EXPECT_TRUE(log_.contains("loadXDAE: can't load animation set '/scenes/sets/missing.animset'"));
    EXPECT_TRUE(log_.contains("loadXDAE: can't find scene node 'Window'"));
}

TEST_F(SceneManTest, ColladaDocumentLoadsDirectlyUnderItsName)
{
    files_.write("/scenes/door.dae", minimalDae("Door", "Handle"));
    files_.write("/scenes/junk.dae", "<COLLADA><broken");
    const boost::intrusive_ptr<ResourceScene> door = load("/scenes/door");
    ASSERT_NE(door.get(), defaultScene());
    // Handle lies inside Door, so the search has to go below the direct children of the world.
    EXPECT_TRUE(door->scene->getWorld().findNode(CrcString("Handle")));
    // The document breaks off inside a tag, and no other file exists under that name, so the
    // default scene is handed out.
    expectDefault(load("/scenes/junk"), "/scenes/junk");
    EXPECT_TRUE(log_.contains("loadFromCollada: error while loading '/scenes/junk'"));
}
} // namespace
