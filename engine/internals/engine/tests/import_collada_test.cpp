/*
 * Feeds COLLADA documents to the importer and checks the scene, meshes, materials, skins, cameras
 * and animations that come out, or the log line that explains a refusal. Documents are either
 * assembled from small string builders, which nest into one another from source() up to
 * document(), or read from the test data directory and sometimes altered by one text replacement.
 * The test class passes them through load() and looks results up by node name, while a log capture
 * shared by the tests has to be cleared before messages are counted. Placement tests compute their
 * expected matrices with separate double-precision code and compare them after scene->update().
 * Animation tests start a set on a node and then step the scene, so their checks depend on the
 * time accumulated by earlier steps.
 */
#include "engine/internals/engine/import_collada.h"

#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/animation/animation_separated.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/engine/skin_component.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/tests/render_test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

// Serves as the default path of load() and as the path expected in failure messages. Its directory
// is also the base of relative names, which is why a material of a document loaded from here is
// expected as "/scenes/red".
const std::string DocumentPath = "/scenes/test.dae";

// Wraps library and scene elements in a COLLADA root. An empty upAxis leaves the whole <asset>
// element out, so the importer's behaviour without a stated axis can be tested as a case of its
// own.
std::string document(const std::string& body, const std::string& upAxis = "")
{
    const std::string asset = upAxis.empty() ? "" : "<asset><up_axis>" + upAxis + "</up_axis></asset>";
    return R"(<?xml version="1.0" encoding="utf-8"?>)"
           R"(<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">)" +
           asset + body + "</COLLADA>";
}

// The scene has the id "vs", yet no <scene> element refers to it in the documents built here, so
// the importer has to find it without such a reference.
std::string visualScene(const std::string& nodes)
{
    return R"(<library_visual_scenes><visual_scene id="vs">)" + nodes + "</visual_scene></library_visual_scenes>";
}

// A <source> of count elements named by params ("X Y Z"); arrayKind other than float_array for odd cases.
std::string source(const std::string& id, const std::string& values, int count, const std::string& params,
                   const std::string& arrayKind = "float_array")
{
    // The stride is the number of names in params: "X Y Z" gives three <param> elements and a
    // stride of 3.
    std::istringstream names(params);
    std::string paramXml;
    int stride = 0;
    for (std::string name; names >> name; ++stride)
        paramXml += R"(<param name=")" + name + R"(" type="float"/>)";
    // The array's count comes from the values really present, while the accessor's count is the
    // caller's. The two can therefore be made to disagree: three values with count 2 and "X Y Z"
    // give an accessor that needs 6 values over an array of 3.
    std::istringstream words(values);
    int valueCount = 0;
    for (std::string word; words >> word;)
        ++valueCount;
    return R"(<source id=")" + id + R"("><)" + arrayKind + R"( id=")" + id + R"(-array" count=")" +
           std::to_string(valueCount) + R"(">)" + values + "</" + arrayKind +
           R"(><technique_common><accessor source="#)" + id + R"(-array" count=")" + std::to_string(count) +
           R"(" stride=")" + std::to_string(stride) + R"(">)" + paramXml + "</accessor></technique_common></source>";
}

// A geometry with positions (and whatever extra sources) and one triangle list.
std::string geometry(const std::string& id, const std::string& positions, int positionCount,
                     const std::string& extraSources, const std::string& triangles)
{
    // Ids are derived from the geometry's id: "g" gives the position source "g-pos", its array
    // "g-pos-array" and the vertices element "g-vtx". Tests that patch the text or add inputs rely
    // on these suffixes.
    return R"(<library_geometries><geometry id=")" + id + R"("><mesh>)" +
           source(id + "-pos", positions, positionCount, "X Y Z") + extraSources + R"(<vertices id=")" + id +
           R"(-vtx"><input semantic="POSITION" source="#)" + id + R"(-pos"/></vertices>)" + triangles +
           "</mesh></geometry></library_geometries>";
}

// The offset is the place of the position index within one corner's group of indices in <p>;
// inputs sharing an offset share the index.
std::string vertexInput(const std::string& geometryId, int offset = 0)
{
    return R"(<input semantic="VERTEX" source="#)" + geometryId + R"(-vtx" offset=")" + std::to_string(offset) +
           R"("/>)";
}

// Three positions, so the valid indices are 0 to 2 and the array holds 9 values. Tests that step
// just past the end or patch count="9" depend on both numbers.
const std::string TrianglePositions = "0 0 0  1 0 0  0 1 0";

// The smallest drawable geometry: positions alone, without normals or texture coordinates, and a
// triangle list that names no material symbol.
std::string triangleGeometry(const std::string& id = "g")
{
    return geometry(id, TrianglePositions, 3, "",
                    R"(<triangles count="1">)" + vertexInput(id) + "<p>0 1 2</p></triangles>");
}

std::string materials()
{
    // The effect carries neither a name nor parameters, so the material "mat" can be bound without
    // bringing in any value that a test would have to account for.
    return R"(<library_effects><effect id="fx"><profile_COMMON><technique sid="t"><constant/></technique>)"
           R"(</profile_COMMON></effect></library_effects>)"
           R"(<library_materials><material id="mat"><instance_effect url="#fx"/></material></library_materials>)";
}

// Binds the symbol "m" to the material of materials(), so a document using this instance has to
// include that library too. The triangle lists built in these tests carry no material attribute
// and so do not refer to "m".
std::string geometryInstance(const std::string& url = "#g")
{
    return R"(<instance_geometry url=")" + url +
           R"("><bind_material><technique_common><instance_material symbol="m" target="#mat"/>)"
           R"(</technique_common></bind_material></instance_geometry>)";
}

std::string readFixture(const std::string& name)
{
    // Binary mode keeps the bytes as they are on disk, which the UTF-16 documents need. A file
    // that cannot be opened gives an empty string, so the trouble surfaces in the caller's checks
    // and not here.
    std::ifstream file(std::string(ORB_TEST_DATA_DIR) + "/tests/collada/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    // Changes the first occurrence and leaves later ones alone. If the text is absent, ASSERT_NE
    // leaves this helper with the string unchanged and the test marked as failed, but the calling
    // test carries on.
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Gives the tests one way to load a document and tolerant lookups into the scene, so that a
// missing node or mesh is reported as a test failure before anything is dereferenced.
class ColladaImportTest : public ::testing::Test
{
protected:
    // The captured log belongs to a singleton that outlives a test, so lines from an earlier test
    // would otherwise count towards this one.
    ColladaImportTest() { LogCapture::instance().clear(); }

    // "loaded_anim" becomes the name of the animation sets built from the document, which the
    // channel test checks. The path can be replaced to see how relative references resolve from
    // another directory.
    std::unique_ptr<Scene> load(const std::string& text, const std::string& path = DocumentPath)
    {
        return Collada::Import::fromMemory("loaded_anim", path, text.data(), text.size());
    }

    // The import fails, logging why and that the document was not loaded.
    void expectFailure(const std::string& text, const std::string& reason)
    {
        // One test often calls this several times. Without clearing, the reason logged by an
        // earlier document could satisfy the check for a later one.
        LogCapture::instance().clear();
        EXPECT_EQ(load(text), nullptr) << reason;
        EXPECT_TRUE(LogCapture::instance().contains(reason)) << reason;
        EXPECT_TRUE(LogCapture::instance().contains("Collada file \"" + DocumentPath + "\" wasn't loaded"));
    }

    // ASSERT macros need a function returning void, so a missing node is reported with EXPECT and
    // the world node is returned in its place. The caller then holds a valid reference and its
    // later checks fail in the ordinary way.
    static SceneNode& node(Scene& scene, const char* name)
    {
        SceneNode* found = scene.getWorld().findNode(CrcString(name));
        EXPECT_NE(found, nullptr) << name;
        return found ? *found : scene.getWorld();
    }

    // Returns void because its body uses ASSERT macros. The body follows the test that calls it
    // with two spellings of the same skin.
    void expectSkin(const std::string& text);

    // Returns null when the component does not exist or is not a mesh component, so callers can
    // assert on the result. With several face lists the component index selects the mesh of one of
    // them.
    static Mesh* meshOf(SceneNode& node, std::size_t component = 0)
    {
        if (node.getComponents().size() <= component || !node.getComponents()[component]->asMeshComponent())
            return nullptr;
        return node.getComponents()[component]->asMeshComponent()->getMeshInst()->getMesh();
    }
};

// The tolerance is absolute, 1e-5 per component, which suits the small coordinates used in these
// documents. The text in what is printed with a failure to tell the cases of a loop apart.
void expectVector(const Vector3& actual, const Vector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// For unit quaternions the dot product is the cosine of half the angle between the rotations. A
// tolerance of 1e-5 therefore accepts a difference of up to about 0.009 radians, or half a degree.
void expectRotation(const Quaternion& actual, const Quaternion& expected, const std::string& what)
{
    // q and -q are the same rotation.
    EXPECT_NEAR(std::abs(Math::dot(actual, expected)), 1.0f, 1e-5f) << what;
}

TEST_F(ColladaImportTest, TranslationsFollowTheDocumentsUpAxis)
{
    // The three components differ, so an exchange of any two shows. Z_UP swaps Y and Z, turning
    // (1, 2, 3) into (1, 3, 2); X_UP swaps X and Y, giving (2, 1, 3); a document without an axis
    // is read like Y_UP.
    const struct
    {
        const char* upAxis;
        Vector3 expected;
    } cases[] = {
        {"", {1, 2, 3}},
        {"Y_UP", {1, 2, 3}},
        {"Z_UP", {1, 3, 2}},
        {"X_UP", {2, 1, 3}},
    };
    for (const auto& c : cases)
    {
        auto scene = load(document(visualScene(R"(<node name="n"><translate>1 2 3</translate></node>)"), c.upAxis));
        ASSERT_NE(scene, nullptr) << c.upAxis;
        expectVector(node(*scene, "n").getPosition(), c.expected, c.upAxis);
    }
}

TEST_F(ColladaImportTest, NodeTransformsComposeEveryElementInDocumentOrder)
{
    // Covers a translate combined with a matrix, a repeated element, a rotate about an axis that
    // is not a coordinate axis, and unnamed nodes nested in one another.
    auto scene = load(document(visualScene(
        R"(<node name="matrix"><translate>9 9 9</translate><matrix>1 0 0 4  0 1 0 5  0 0 1 6  0 0 0 1</matrix></node>)"
        R"(<node name="twice"><translate>1 2 3</translate><translate>7 7 7</translate></node>)"
        R"(<node name="rotated"><rotate sid="rx">1 0 0 90</rotate><rotate sid="odd">0 0.7071068 0.7071068 45</rotate></node>)"
        R"(<node><node/></node>)")));
    ASSERT_NE(scene, nullptr);
    // The matrix is multiplied onto the translate before it and does not replace it: 9 + 4, 9 + 5
    // and 9 + 6 give (13, 14, 15).
    expectVector(node(*scene, "matrix").getPosition(), {13, 14, 15}, "translate and matrix");
    // Repeated elements accumulate: (1, 2, 3) plus (7, 7, 7). Keeping one of the two would give a
    // different position.
    expectVector(node(*scene, "twice").getPosition(), {8, 9, 10}, "both translates");
    // The rotate written last turns the node first.
    const Quaternion expected = Quaternion::multiply(Quaternion::fromAxisAngle({0, 0.7071068f, 0.7071068f}, 0.7853982f),
                                                     Quaternion::fromAxisAngle({1, 0, 0}, 1.5707963f));
    expectRotation(node(*scene, "rotated").getRotation(), expected, "rotations compose");
    // The slanted axis is reported once and its rotation is still applied, as the comparison above
    // shows. The rotate about X adds no such line.
    EXPECT_EQ(LogCapture::instance().count("Unknown rotation axis"), 1u);
    // Unnamed nodes are allowed several times.
    std::vector<SceneNode*> unnamed;
    // Both the outer unnamed node and its child get the name "noname", so the rule against
    // repeated names must leave this one out.
    scene->getWorld().findAllNodes(CrcString("noname"), unnamed);
    EXPECT_EQ(unnamed.size(), 2u);
}

TEST_F(ColladaImportTest, RepeatedNamesSidsOrIdsFailTheImport)
{
    // The expected texts are the importer's conditions spelled out as code, so renaming a variable
    // or rewording a condition there means changing these strings as well.
    expectFailure(document(visualScene(R"(<node name="a"/><node name="a"/>)")),
                  "name2Nodes_.find(node.getName()) == name2Nodes_.end() (programmer specific)");
    expectFailure(document(visualScene(R"(<node sid="s"/><node sid="s"/>)")),
                  "sid2Nodes_.find(node.getSid()) == sid2Nodes_.end() (programmer specific)");
    // The second "i" sits one level deeper under another parent, which shows that ids are compared
    // across the whole tree and not just among siblings.
    expectFailure(document(visualScene(R"(<node id="i"/><node><node id="i"/></node>)")),
                  "id2Nodes_.find(node.getId()) == id2Nodes_.end() (programmer specific)");
}

TEST_F(ColladaImportTest, CamerasAreBuiltFromTheirOptics)
{
    // Each camera leaves out or doubles a different part of its optics. "persp" has both angles
    // and no znear, the orthographic ones differ in which magnitudes and aspect ratio they give,
    // and "bare" has no projection at all.
    const std::string cameras =
        R"(<library_cameras>)"
        R"(<camera id="persp"><optics><technique_common><perspective><xfov>50</xfov><yfov>10</yfov><zfar>80</zfar>)"
        R"(</perspective></technique_common></optics></camera>)"
        R"(<camera id="both"><optics><technique_common><orthographic><xmag>2</xmag><ymag>3</ymag><znear>1</znear>)"
        R"(</orthographic></technique_common></optics></camera>)"
        R"(<camera id="xaspect"><optics><technique_common><orthographic><xmag>4</xmag><aspect_ratio>2</aspect_ratio>)"
        R"(</orthographic></technique_common></optics></camera>)"
        R"(<camera id="yaspect"><optics><technique_common><orthographic><ymag>4</ymag><aspect_ratio>2</aspect_ratio>)"
        R"(</orthographic></technique_common></optics></camera>)"
        R"(<camera id="xonly"><optics><technique_common><orthographic><xmag>4</xmag>)"
        R"(</orthographic></technique_common></optics></camera>)"
        R"(<camera id="bare"><optics><technique_common/></optics></camera>)"
        R"(</library_cameras>)";
    std::string nodes;
    // The node takes the camera's id as its name, so both the table below and the dynamic casts
    // can look a camera up by the same word.
    for (const char* id : {"persp", "both", "xaspect", "yaspect", "xonly", "bare"})
        nodes += std::string(R"(<node name=")") + id + R"("><instance_camera url="#)" + id + R"("/></node>)";
    auto scene = load(document(cameras + visualScene(nodes)));
    ASSERT_NE(scene, nullptr);

    // The cast succeeds when the document's node itself became the camera, not when a camera was
    // hung beneath it.
    auto* persp = dynamic_cast<SceneCameraPerspective*>(&node(*scene, "persp"));
    ASSERT_NE(persp, nullptr);
    // When both angles are given the horizontal one is taken, so the yfov of 10 has no effect. The
    // missing znear falls back to 0.1, while the given zfar of 80 is kept.
    EXPECT_FLOAT_EQ(persp->getFov(), 50.0f);
    EXPECT_FLOAT_EQ(persp->getNearPlane(), 0.1f);
    EXPECT_FLOAT_EQ(persp->getFarPlane(), 80.0f);
    // Cameras look down their Z axis; the document's look down -Z with Y up.
    expectRotation(persp->getRotation(), Quaternion::fromAxisAngle({1, 0, 0}, 1.5707964f), "camera turn");

    // Magnitudes are half extents, so xmag 2 and ymag 3 give 4 by 6. With xmag 4 and aspect 2 the
    // width is 8 and the height 8 / 2 = 4; with ymag 4 the height is 8 and the width 8 * 2 = 16.
    // An xmag alone leaves the size at 1 by 1. The last column is the size mode that goes with
    // each combination.
    const struct
    {
        const char* name;
        float width, height, nearPlane;
        int mode;
    } orthos[] = {
        {"both", 4, 6, 1, 0},
        {"xaspect", 8, 4, 0.1f, 1},
        {"yaspect", 16, 8, 0.1f, 2},
        {"xonly", 1, 1, 0.1f, 0},
    };
    for (const auto& o : orthos)
    {
        auto* ortho = dynamic_cast<SceneCameraOrtho*>(&node(*scene, o.name));
        ASSERT_NE(ortho, nullptr) << o.name;
        EXPECT_FLOAT_EQ(ortho->getWidth(), o.width) << o.name;
        EXPECT_FLOAT_EQ(ortho->getHeight(), o.height) << o.name;
        EXPECT_FLOAT_EQ(ortho->getNearPlane(), o.nearPlane) << o.name;
        EXPECT_FLOAT_EQ(ortho->getFarPlane(), 1000.0f) << o.name;
        EXPECT_EQ(ortho->getSizeMode(), o.mode) << o.name;
    }
    // A camera without a projection does not stop the import: its node stays an ordinary one and
    // has "(corrupted)" added to its name, so a lookup by the plain name would find nothing.
    EXPECT_EQ(node(*scene, "bare(corrupted)").getType(), SNT_Node);
    EXPECT_TRUE(LogCapture::instance().contains("camera \"bare\" should be loaded in different way"));

    // A perspective element that is present but gives no angle is treated more strictly than
    // missing optics, and the whole document is refused.
    expectFailure(document(R"(<library_cameras><camera id="c"><optics><technique_common><perspective><znear>3</znear>)"
                           R"(</perspective></technique_common></optics></camera></library_cameras>)" +
                           visualScene(R"(<node name="n"><instance_camera url="#c"/></node>)")),
                  "Camera \"c\" has neither xfov nor yfov");
}

TEST_F(ColladaImportTest, CornersAreWeldedIntoSharedVertices)
{
    // Two triangles over four positions: the shared corners repeat (position, normal, uv)
    // except corner 2 of the second, which names position 2 with another normal.
    const std::string sources = source("q-nrm", "0 0 1  0 1 0", 2, "X Y Z") +
                                source("q-uv", "0.25 0.75  1 0  0 1  1 1", 4, "S T") +
                                source("q-w", "0.5  0.25", 2, "S");
    // Four offsets mean four indices per corner, in the order position, normal, first and second
    // texture set. Six corners therefore take 24 numbers in <p>.
    const std::string triangles = R"(<triangles count="2">)" + vertexInput("q") +
                                  R"(<input semantic="NORMAL" source="#q-nrm" offset="1"/>)"
                                  R"(<input semantic="TEXCOORD" source="#q-uv" offset="2"/>)"
                                  R"(<input semantic="TEXCOORD" source="#q-w" offset="3" set="1"/>)"
                                  "<p>0 0 0 0  1 0 1 1  2 0 2 0    2 0 2 0  1 0 1 1  2 1 2 0</p></triangles>";
    // Two nodes instance the same geometry so that sharing of the mesh can be checked along with
    // its contents.
    auto scene = load(document(materials() + geometry("q", "0 0 0  1 0 0  0 1 0  1 1 0", 4, sources, triangles) +
                               visualScene(R"(<node name="a">)" + geometryInstance("#q") + "</node>" +
                                           R"(<node name="b">)" + geometryInstance("#q") + "</node>")));
    ASSERT_NE(scene, nullptr);
    Mesh* mesh = meshOf(node(*scene, "a"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, meshOf(node(*scene, "b"))) << "one mesh per geometry";
    EXPECT_NE(mesh->asStaticMesh(), nullptr);

    const MeshVertexData& data = mesh->getVertexData();
    // The six corners hold four distinct index groups. Position 3 is used by no corner, so this 4
    // is the number of distinct corners and not the number of positions in the source.
    ASSERT_EQ(data.getNumVertices(), 4u);
    const MeshIndexData& indices = mesh->getIndexData();
    // Vertices are numbered as their index group first appears. The second triangle begins with
    // two known groups, 2 and 1, and its last corner (2, 1, 2, 0) differs from vertex 2 in the
    // normal, so it becomes vertex 3.
    const std::vector<uint32_t> expected = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(std::vector<uint32_t>(indices.getIndices(), indices.getIndices() + indices.getNumIndices()), expected);
    expectVector(data.getNormals()[3], {0, 1, 0}, "second normal");
    expectVector(data.getPositions()[3], {0, 1, 0}, "same position");
    ASSERT_EQ(data.getNumTexChannels(), 2u);
    EXPECT_EQ(data.getTexChannelDimensions(0), 2u);
    EXPECT_EQ(data.getTexChannelDimensions(1), 1u);
    // The first element of the set is (0.25, 0.75): u is kept and v becomes 1 - 0.75 = 0.25. The
    // one-value set is not flipped; vertex 1 takes its element 1, which is 0.25 as it stands.
    EXPECT_FLOAT_EQ(data.getTexChannelCoords(0)[0], 0.25f);
    EXPECT_FLOAT_EQ(data.getTexChannelCoords(0)[1], 0.25f) << "v flipped";
    EXPECT_FLOAT_EQ(data.getTexChannelCoords(1)[1], 0.25f) << "one dimension copied";
}

TEST_F(ColladaImportTest, PositionsAloneGiveAPlainMeshAndZUpReversesTheWinding)
{
    // The second node instances the geometry without a bind_material element, to see that it is
    // still drawn and shares the mesh.
    auto scene = load(document(materials() + triangleGeometry() +
                                   visualScene(R"(<node name="n">)" + geometryInstance() +
                                               R"(</node><node name="none"><instance_geometry url="#g"/></node>)"),
                               "Z_UP"));
    ASSERT_NE(scene, nullptr);
    Mesh* mesh = meshOf(node(*scene, "n"));
    ASSERT_NE(mesh, nullptr);
    // Channels missing from the document are reported as absent, with a null pointer and a count
    // of 0, instead of being filled with zeros.
    EXPECT_EQ(mesh->getVertexData().getNormals(), nullptr);
    EXPECT_EQ(mesh->getVertexData().getNumTexChannels(), 0u);
    const uint32_t* indices = mesh->getIndexData().getIndices();
    // Exchanging Y and Z mirrors the geometry, which would turn its faces inside out. The first
    // two corners of the triangle change places to undo that, so 0 1 2 becomes 1 0 2, while the
    // vertices keep their order.
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 3), (std::vector<uint32_t>{1, 0, 2}));
    expectVector(mesh->getVertexData().getPositions()[2], {0, 0, 1}, "Z up position");
    ASSERT_EQ(node(*scene, "none").getComponents().size(), 1u) << "no bind_material: the default material";
    EXPECT_EQ(meshOf(node(*scene, "none")), mesh);
    EXPECT_EQ(node(*scene, "none")
                  .getComponents()[0]
                  ->asMeshComponent()
                  ->getMeshInst()
                  ->getMaterialInst()
                  ->getMaterial()
                  ->getName()
                  .text,
              "/material_cannot_be_loaded");
}

// Every index a document gives must stay inside what it indexes.
TEST_F(ColladaImportTest, IndicesOutsideTheirSourcesFailTheImport)
{
    // The triangle count is passed separately from the index text so that it can promise more
    // corners than <p> holds. The two-element uv source is present even when no input refers to
    // it.
    const auto withTriangles = [](const std::string& p, const std::string& extra = "", int count = 1) {
        return document(materials() +
                        geometry("g", TrianglePositions, 3, source("g-uv", "0 0  1 1", 2, "S T"),
                                 R"(<triangles count=")" + std::to_string(count) + R"(">)" + vertexInput("g") + extra +
                                     "<p>" + p + "</p></triangles>") +
                        visualScene(R"(<node name="n">)" + geometryInstance() + "</node>"));
    };
    const std::string uv = R"(<input semantic="TEXCOORD" source="#g-uv" offset="1"/>)";
    // Index 3 is the first one past three positions. In the next document the positions are valid
    // and the third corner asks for element 2 of a uv source that has two.
    expectFailure(withTriangles("0 1 3"), "index inside its source");
    expectFailure(withTriangles("0 0 1 1 2 2", uv), "index inside its source");
    // Two triangles with one input need 6 indices and the text has 3, so the list has to be
    // refused before the second triangle is read.
    expectFailure(withTriangles("0 1 2", "", 2), "<p> holds every corner");
    // Four elements with a stride of 3 would need 12 values, while the array has 9. The indices
    // themselves are valid here, so it is the accessor's own range that is checked.
    std::string pastTheArray = withTriangles("0 1 2");
    replaceOnce(pastTheArray, R"(accessor source="#g-pos-array" count="3")",
                R"(accessor source="#g-pos-array" count="4")");
    expectFailure(pastTheArray, "accessor inside its array");
}

TEST_F(ColladaImportTest, UnusableTriangleListsFailTheImport)
{
    // Every input passed in uses offset 0 and so shares the one index per corner, which keeps <p>
    // correct however many inputs a case adds.
    const auto withInputs = [](const std::string& sources, const std::string& inputs) {
        return document(materials() +
                        geometry("g", TrianglePositions, 3, sources,
                                 R"(<triangles count="1">)" + inputs + "<p>0 1 2</p></triangles>") +
                        visualScene(R"(<node name="n">)" + geometryInstance() + "</node>"));
    };
    expectFailure(withInputs("", R"(<input semantic="NORMAL" source="#g-pos" offset="0"/>)"),
                  "Faces of geometry \"g\" have no VERTEX input");
    // Nine sets are one more than the eight that are accepted; the inputs repeat one source
    // because just their number matters.
    std::string nine = vertexInput("g");
    for (int i = 0; i < 9; ++i)
        nine += R"(<input semantic="TEXCOORD" source="#g-uv" offset="0"/>)";
    expectFailure(withInputs(source("g-uv", "0 0 1 1 0 1", 3, "S T"), nine),
                  "Faces of geometry \"g\" have more than 8 TEXCOORD inputs");
    expectFailure(withInputs(source("g-uv", "0 0 0 0 0  1 1 1 1 1  0 1 0 1 0", 3, "A B C D E"),
                             vertexInput("g") + R"(<input semantic="TEXCOORD" source="#g-uv" offset="0"/>)"),
                  "Texture coordinates of geometry \"g\" have 5 values per element (1 to 4 are read)");
    // The first replacement depends on the exact tag that source() writes for nine values. The
    // closing tag can be replaced by its first occurrence because this document has a single float
    // array.
    std::string ints = withInputs("", vertexInput("g"));
    replaceOnce(ints, "<float_array id=\"g-pos-array\" count=\"9\">", "<int_array id=\"g-pos-array\" count=\"9\">");
    replaceOnce(ints, "</float_array>", "</int_array>");
    expectFailure(ints, "Unsupported source type: <int_array> of source \"g-pos\"");
    expectFailure(withInputs(source("g-flat", "0 0  1 0  0 1", 3, "X Y"),
                             R"(<input semantic="VERTEX" source="#g-vtx" offset="0"/>)"
                             R"(<input semantic="NORMAL" source="#g-flat" offset="0"/>)"),
                  "Normals of geometry \"g\" have 2 values per element (3 are read)");
    // The vertices element stays valid XML and still refers to the positions, but under a semantic
    // that does not identify them as positions.
    std::string noPosition = withInputs("", vertexInput("g"));
    replaceOnce(noPosition, R"(semantic="POSITION")", R"(semantic="COLOR")");
    expectFailure(noPosition, "Vertices \"g-vtx\" have no POSITION input");
}

TEST_F(ColladaImportTest, UrlDecodingReplacesOnlyCompleteEscapes)
{
    // An escape is a percent sign followed by exactly two hex digits: "%41%62c" is 'A', 'b' and
    // then a plain 'c'. A lone, cut-off or non-hex escape is left in the text, and decoding goes
    // on behind it.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Stone%20Wall", "Stone Wall"},
        {"%41%62c", "Abc"},
        {"100%", "100%"},
        {"%2", "%2"},
        {"%zz%4", "%zz%4"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Collada::urlDecode(c.text), c.expected) << c.text;
}

TEST_F(ColladaImportTest, MaterialsNameTheirEffectFileAndTakeTheSetParameters)
{
    // Loaded from a directory below /scenes, so names resolved against the document's folder
    // differ visibly from those that lead out of it, as the texture's does.
    const std::string text = readFixture("materials.dae");
    auto scene = load(text, "/scenes/yard/house.dae");
    ASSERT_NE(scene, nullptr);

    MaterialInst* stone = node(*scene, "Stone").getComponents()[0]->asMeshComponent()->getMeshInst()->getMaterialInst();
    // The manager keeps names in lower case.
    EXPECT_EQ(stone->getMaterial()->getName().text, "/scenes/yard/shaders/stone wall");
    MaterialParams& params = stone->getParams();
    EXPECT_FLOAT_EQ(params.getFloats()[MaterialParams::hashName("shininess")], 0.75f);
    // A parameter of three floats is treated as a direction or position and has its Y and Z
    // exchanged along with the geometry.
    expectVector(params.getVectors3()[MaterialParams::hashName("tint")], {1, 3, 2}, "float3 under Z up");
    TextureInst* texture = params.getTexture(MaterialParams::TextureDiffuse);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getResource()->getName().text, "/scenes/textures/wall stones");

    MaterialInst* metal = node(*scene, "Metal").getComponents()[0]->asMeshComponent()->getMeshInst()->getMaterialInst();
    EXPECT_EQ(metal->getMaterial()->getName().text, "/scenes/yard/fx/metal");
    // A material that yields no effect file, and an instance that binds no material, both end up
    // with the same default material, so the mesh still has something to be drawn with.
    MaterialInst* bare = node(*scene, "Bare").getComponents()[0]->asMeshComponent()->getMeshInst()->getMaterialInst();
    EXPECT_EQ(bare->getMaterial()->getName().text, "/material_cannot_be_loaded");
    MaterialInst* unbound =
        node(*scene, "Unbound").getComponents().at(0)->asMeshComponent()->getMeshInst()->getMaterialInst();
    EXPECT_EQ(unbound->getMaterial()->getName().text, "/material_cannot_be_loaded");
}

TEST_F(ColladaImportTest, SkinsPackTheirInfluencesAndBindTheirBones)
{
    // Rewrites the triangle as a polygon list with a single three-cornered polygon. The corners
    // and indices stay the same, so both spellings have to pass the same checks.
    std::string polylist = readFixture("skinned.dae");
    replaceOnce(polylist, "<triangles count=\"1\">", "<polylist count=\"1\">");
    replaceOnce(polylist, "<p>0 1 2</p>", "<vcount>3</vcount><p>0 1 2</p>");
    replaceOnce(polylist, "</triangles>", "</polylist>");
    for (const std::string& text : {readFixture("skinned.dae"), polylist})
        expectSkin(text);
}

void ColladaImportTest::expectSkin(const std::string& text)
{
    // Adds the spelling to failures reported from here, since the two documents otherwise fail on
    // the same lines with the same text.
    SCOPED_TRACE(text.find("<polylist") != std::string::npos ? "polylist" : "triangles");
    auto scene = load(text);
    ASSERT_NE(scene, nullptr);
    SceneNode& body = node(*scene, "Body");
    ASSERT_EQ(body.getComponents().size(), 1u);
    auto* skin = dynamic_cast<SkinComponent*>(body.getComponents()[0]);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getTypeId(), 2);
    ASSERT_EQ(skin->getBones().size(), 2u);
    // The skin refers to its joints by words that may be a node's sid or its name, and this skin
    // uses one of each. The order of the bones follows the joint list, because the packed indices
    // count in that order.
    EXPECT_EQ(skin->getBones()[0].bone, &node(*scene, "Bone1")) << "found by sid";
    EXPECT_EQ(skin->getBones()[1].bone, &node(*scene, "Bone2")) << "found by name";
    EXPECT_EQ(node(*scene, "Bone1").getType(), SNT_Bone);
    // No bind-shape matrix: the inverse bind matrices as they stand.
    EXPECT_NEAR(skin->getBones()[1].bind.m[3][0], -1.0f, 1e-5f);
    EXPECT_NEAR(skin->getBones()[0].bind.m[3][0], 0.0f, 1e-5f);

    // The weights stay with the mesh in its rest pose. The mesh that is drawn is a different,
    // dynamic one, since its vertices change as the bones move.
    const Mesh* mesh = skin->getRestMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(skin->getMeshInst()->getMesh()->asDynamicMesh(), nullptr);
    const MeshVertexData& data = mesh->getVertexData();
    ASSERT_EQ(data.getNumVertices(), 3u);
    ASSERT_EQ(data.getNumWeights(), 4u);
    ASSERT_NE(data.getBoneIndices(), nullptr);
    ASSERT_NE(data.getWeights(), nullptr);
    const struct
    {
        // Holds four bone indices, one byte per influence with the first in the lowest byte.
        // 0x00000100 thus pairs the first weight with bone 0 and the second with bone 1, and
        // unused places are 0.
        uint32_t bones;
        float weights[4];
    } expected[] = {
        {0x01000100u, {0.25f, 0.25f, 0.25f, 0.25f}}, // five influences, the first four kept
        {0x00000100u, {0.6666667f, 0.3333333f, 0, 0}},
        {0x00000001u, {1, 0, 0, 0}}, // kept weights summing to 0 are shared out evenly
    };
    // Weights lie in one flat array of four per vertex, so weight k of vertex v is at v * 4 + k.
    // The kept weights are scaled to a sum of 1, as 0.6667 and 0.3333 show.
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_EQ(data.getBoneIndices()[v], expected[v].bones) << v;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(data.getWeights()[v * 4 + k], expected[v].weights[k], 1e-5f) << v << " " << k;
    }
}

TEST_F(ColladaImportTest, SkinJointIndicesMustNameAJointOfTheSkin)
{
    // Each case starts again from the unaltered text because replaceOnce() edits the string in
    // place, and a leftover error could be the one that is reported.
    std::string text = readFixture("skinned.dae");
    // Joint 2 of a two-joint skin: below 256, yet the skin has no third bone matrix.
    replaceOnce(text, "1 3</v>", "2 3</v>");
    expectFailure(text, "v[indexV] < bones.size() (programmer specific)");

    text = readFixture("skinned.dae");
    // Pairs in <v> are a joint index followed by a weight index. Here the joint is valid and the
    // weight index is one past the last weight.
    replaceOnce(text, "1 3</v>", "1 4</v>");
    expectFailure(text, "v[indexV + 1] < weightsRaw.size() (programmer specific)");

    text = readFixture("skinned.dae");
    // The counts 5, 2 and 1 use up 8 pairs. Raising the last to 2 asks for a ninth pair that <v>
    // does not have.
    replaceOnce(text, "<vcount>5 2 1</vcount>", "<vcount>5 2 2</vcount>");
    expectFailure(text, "<v> holds every pair");

    text = readFixture("skinned.dae");
    // All three edits are needed: the index moves to 3, and the array and accessor grow to 12
    // values and 4 elements. The position then exists, and the failure comes from the skin, whose
    // vcount covers three vertices.
    replaceOnce(text, "<p>0 1 2</p>", "<p>0 1 3</p>");
    replaceOnce(text, R"(count="9">0 0 0  1 0 0  0 1 0)", R"(count="12">0 0 0  1 0 0  0 1 0  1 1 1)");
    replaceOnce(text, R"(count="3" stride="3">)", R"(count="4" stride="3">)");
    // A position the skin gives no weights.
    expectFailure(text, "index inside its source");

    text = readFixture("skinned.dae");
    // A joint that matches no node has nothing to follow, so the document is refused and not
    // loaded with a bone missing.
    replaceOnce(text, "J1 Bone2", "J1 Nobody");
    expectFailure(text, "it != name2Nodes_.end() (programmer specific)");
}

TEST_F(ColladaImportTest, SkinsWithoutBindMaterialTakeTheDefaultMaterialAndABindShapeMatrixIsApplied)
{
    // Takes the remark about the absent matrix out of the text before adding one, so the edited
    // document does not contradict itself.
    std::string text = readFixture("skinned.dae");
    replaceOnce(text, "<!-- no bind_shape_matrix: bound as it stands -->", "");
    replaceOnce(
        text, R"(<skin source="#triangle">)",
        R"(<skin source="#triangle"><bind_shape_matrix>1 0 0 0  0 1 0 5  0 0 1 0  0 0 0 1</bind_shape_matrix>)");
    auto scene = load(text);
    ASSERT_NE(scene, nullptr);
    auto* skin = dynamic_cast<SkinComponent*>(node(*scene, "Body").getComponents().at(0));
    ASSERT_NE(skin, nullptr);
    // The joint's inverse bind matrix contributes the -1 along X and the bind-shape matrix the 5
    // along Y. The translation stands in the last column of the document's matrix and in the last
    // row of the engine's.
    EXPECT_NEAR(skin->getBones()[1].bind.m[3][0], -1.0f, 1e-5f);
    EXPECT_NEAR(skin->getBones()[1].bind.m[3][1], 5.0f, 1e-5f);

    // As geometry without a binding, the skin is drawn with the default material.
    LogCapture::instance().clear();
    // This document's skin has no material binding. The bones must still be bound, and the default
    // material has to arrive without a complaint in the log.
    scene = load(readFixture("skinned_unbound.dae"));
    ASSERT_NE(scene, nullptr);
    SceneNode& body = node(*scene, "Body");
    ASSERT_EQ(body.getComponents().size(), 1u);
    auto* unbound = dynamic_cast<SkinComponent*>(body.getComponents()[0]);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->getBones().size(), 2u);
    ASSERT_NE(unbound->getMeshInst()->getMaterialInst(), nullptr);
    EXPECT_EQ(unbound->getMeshInst()->getMaterialInst()->getMaterial()->getName().text, "/material_cannot_be_loaded");
    EXPECT_FALSE(LogCapture::instance().contains("bind material not found"));
}

// --- hand-written models -----------------------------------------------------------

std::string materialName(SceneNode& node, std::size_t component)
{
    // Expects a mesh component at that index; at() checks the index, but the cast is not checked,
    // so callers use it where the component is known to be drawn.
    return node.getComponents()
        .at(component)
        ->asMeshComponent()
        ->getMeshInst()
        ->getMaterialInst()
        ->getMaterial()
        ->getName()
        .text;
}

// Every triangle of a cube centred on the origin faces away from the centre.
void expectOutwardCube(const Mesh& mesh, const std::string& what)
{
    // The cross product of two edges gives the facing side, and a + b + c is three times the
    // triangle's centre, hence a direction away from the origin. For (1, -1, -1), (1, 1, -1), (1,
    // 1, 1) the normal is (4, 0, 0) and the sum (3, 1, -1), so the product is 12. A reversed
    // winding would give -12.
    const Vector3* p = mesh.getVertexData().getPositions();
    const MeshIndexData& indices = mesh.getIndexData();
    for (uint32_t t = 0; t + 2 < indices.getNumIndices(); t += 3)
    {
        const Vector3 a = p[indices.getIndices()[t]], b = p[indices.getIndices()[t + 1]],
                      c = p[indices.getIndices()[t + 2]];
        const Vector3 u = b - a, v = c - a;
        const Vector3 normal(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        EXPECT_GT(Math::dot(normal, a + b + c), 0.0f) << what << ": triangle " << t / 3;
    }
}

TEST_F(ColladaImportTest, FaceListsOfEveryKindBecomeTriangles)
{
    // The vertex count tells how far corners could be welded: 24 is four per face on six faces, 8
    // is one per cube corner. The name with an umlaut is found only if UTF-16 text was converted
    // to the encoding of this literal before the node was named.
    const struct
    {
        const char* file;
        const char* node;
        uint32_t vertices;
    } cases[] = {
        {"cube_polylist.dae", "Cube", 24},
        {"cube_tristrips.dae", "Cube", 8},
        {"cube_trifans.dae", "Cube", 8},
        {"cube_polygons.dae", "Cube", 8},
        {"cube_vertices_normal.dae", "Cube", 8},
        {"cube_utf16.dae", "W\u00fcrfel", 24},
        {"cube_utf16_bound.dae", "W\u00fcrfel", 24},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Clears per file so that a failed internal condition, marked "programmer specific" in the
        // log, is put down to the file that caused it.
        LogCapture::instance().clear();
        auto scene = load(readFixture(c.file));
        ASSERT_NE(scene, nullptr);
        SceneNode& cube = node(*scene, c.node);
        ASSERT_EQ(cube.getComponents().size(), 1u);
        Mesh* mesh = meshOf(cube);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getVertexData().getNumVertices(), c.vertices);
        // Whatever the kind of face list, six square faces must come out as two triangles each, 36
        // indices in all.
        EXPECT_EQ(mesh->getIndexData().getNumIndices(), 12u * 3);
        expectOutwardCube(*mesh, c.file);
        EXPECT_FALSE(LogCapture::instance().contains("programmer specific"));
    }
    EXPECT_EQ(LogCapture::instance().count("has no faces"), 0u);
}

TEST_F(ColladaImportTest, PolygonsWithHolesAreLeftOutWithALine)
{
    // This is the same file that yields a complete cube above, so the polygon with a hole is
    // dropped on its own and the polygons around it are kept.
    auto scene = load(readFixture("cube_polygons.dae"));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(LogCapture::instance().count("1 polygons with holes of geometry \"cube\" left out"), 1u);
}

TEST_F(ColladaImportTest, NormalsBesidePositionsFollowTheVertexIndex)
{
    auto scene = load(readFixture("cube_vertices_normal.dae"));
    ASSERT_NE(scene, nullptr);
    const MeshVertexData& data = meshOf(node(*scene, "Cube"))->getVertexData();
    ASSERT_NE(data.getNormals(), nullptr);
    // The normals point from the centre through the corners. With corners at 1 or -1 on each axis
    // the length is the square root of 3, so dividing the position by it gives the unit normal,
    // for example 0.577 per component.
    for (uint32_t v = 0; v < data.getNumVertices(); ++v)
        expectVector(data.getNormals()[v], data.getPositions()[v] * (1.0f / std::sqrt(3.0f)), "corner normal");
}

TEST_F(ColladaImportTest, EveryFaceListTakesTheMaterialItsSymbolBinds)
{
    auto scene = load(readFixture("cube_two_materials.dae"));
    ASSERT_NE(scene, nullptr);
    SceneNode& cube = node(*scene, "Cube");
    // Each face list becomes a component with its own mesh, in document order, since a component
    // is drawn with one material.
    ASSERT_EQ(cube.getComponents().size(), 2u);
    EXPECT_EQ(materialName(cube, 0), "/scenes/red");
    EXPECT_EQ(materialName(cube, 1), "/scenes/blue");
    for (std::size_t c = 0; c < 2; ++c)
    {
        // Half of the cube per material: three faces with four vertices each make 12, and three
        // faces with two triangles each make 18 indices.
        EXPECT_EQ(meshOf(cube, c)->getVertexData().getNumVertices(), 12u) << c;
        EXPECT_EQ(meshOf(cube, c)->getIndexData().getNumIndices(), 6u * 3) << c;
    }

    // A symbol the instance does not bind gets the default material, with a line.
    std::string unbound = readFixture("cube_two_materials.dae");
    // Renames the symbol in the instance's binding while the face list goes on asking for
    // "blueSide". The import must succeed with the default material for that half and name the
    // unbound symbol in the log.
    replaceOnce(unbound, R"(symbol="blueSide")", R"(symbol="greenSide")");
    scene = load(unbound);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(materialName(node(*scene, "Cube"), 1), "/material_cannot_be_loaded");
    EXPECT_TRUE(LogCapture::instance().contains("node \"Cube\" binds no material to the symbol \"blueSide\""));
}

TEST_F(ColladaImportTest, InstancedNodesArePlacedUnderEveryInstance)
{
    auto scene = load(readFixture("cube_instance_node.dae"));
    ASSERT_NE(scene, nullptr);
    std::vector<SceneNode*> crates;
    scene->getWorld().findAllNodes(CrcString("Crate"), crates);
    ASSERT_EQ(crates.size(), 2u);
    // Both copies carry the same name, which is allowed for instances although two ordinary nodes
    // may not share one. Different parents show that a copy was made for each instance and not one
    // node moved.
    EXPECT_NE(crates[0]->getParent(), crates[1]->getParent());
    for (SceneNode* crate : crates)
    {
        expectVector(crate->getPosition(), {0, 0, 5}, "library node's own transform");
        ASSERT_EQ(crate->getComponents().size(), 1u);
        EXPECT_EQ(meshOf(*crate)->getVertexData().getNumVertices(), 24u);
        EXPECT_EQ(materialName(*crate, 0), "/material_cannot_be_loaded");
    }
    EXPECT_EQ(meshOf(*crates[0]), meshOf(*crates[1])) << "one mesh per geometry";

    // A node of the scene placed before its own place in the scene.
    std::string early = readFixture("cube_instance_node.dae");
    // Edits the first instance, the one inside "Left". It then refers to a node that comes later
    // in the scene, so the importer has to resolve ids before it builds nodes. "Right" is found
    // twice: as the copy under "Left" and in its own place.
    replaceOnce(early, R"(<instance_node url="#crate"/>)", R"(<instance_node url="#Right"/>)");
    scene = load(early);
    ASSERT_NE(scene, nullptr);
    std::vector<SceneNode*> rights;
    scene->getWorld().findAllNodes(CrcString("Right"), rights);
    EXPECT_EQ(rights.size(), 2u);

    // Makes the crate contain an instance of itself. Following it would not end, so the import
    // must notice the cycle and name the node.
    std::string itself = readFixture("cube_instance_node.dae");
    replaceOnce(itself, R"(<instance_geometry url="#cube"/></node>)",
                R"(<instance_geometry url="#cube"/><instance_node url="#crate"/></node>)");
    expectFailure(itself, "instance_node \"#crate\" of node \"Crate\" places a node inside itself");
    std::string nowhere = readFixture("cube_instance_node.dae");
    replaceOnce(nowhere, R"(<instance_node url="#crate"/>)", R"(<instance_node url="#box"/>)");
    expectFailure(nowhere, "instance_node \"#box\" of node \"Left\" names no node");
}

TEST_F(ColladaImportTest, PerspectiveCamerasDeriveTheHorizontalAngle)
{
    auto scene = load(readFixture("camera_yfov.dae"));
    ASSERT_NE(scene, nullptr);
    // Converts to float here because the results go into float members of a braced table, where
    // narrowing a double would not compile.
    const auto degrees = [](double radians) { return float(radians * 180.0 / 3.14159265358979); };
    // The aspect ratio relates the tangents of the half angles, not the angles themselves.
    // Dividing by 360 halves the angle and converts it to radians in one step.
    const auto xfov = [&](double yfovDegrees, double aspect) {
        return degrees(2.0 * std::atan(aspect * std::tan(yfovDegrees * 3.14159265358979 / 360.0)));
    };
    const struct
    {
        const char* name;
        float fov, nearPlane, farPlane;
    } cases[] = {
        {"wide", xfov(30, 2), 1, 50},
        {"tall", xfov(45, 4.0 / 3.0), 0.1f, 1000},
        {"given", 50, 0.1f, 1000},
    };
    for (const auto& c : cases)
    {
        auto* camera = dynamic_cast<SceneCameraPerspective*>(&node(*scene, c.name));
        ASSERT_NE(camera, nullptr) << c.name;
        EXPECT_NEAR(camera->getFov(), c.fov, 1e-3f) << c.name;
        EXPECT_FLOAT_EQ(camera->getNearPlane(), c.nearPlane) << c.name;
        EXPECT_FLOAT_EQ(camera->getFarPlane(), c.farPlane) << c.name;
    }
    // Ties the formula above to a figure worked out separately: tan 15 degrees is 0.26795, doubled
    // 0.5359, whose arctangent is 28.187 degrees, and twice that is 56.374.
    EXPECT_NEAR(cases[0].fov, 56.3736f, 1e-3f) << "2 atan(2 tan 15 degrees)";
}

// --- placement against a reference worked out apart from the importer ----------

// A 4 x 4 transform for column vectors, as COLLADA writes them, in double precision.
using Reference = std::array<std::array<double, 4>, 4>;

Reference identity()
{
    // The empty braces set all sixteen values to zero, so just the diagonal is left to write.
    Reference m{};
    for (std::size_t i = 0; i < 4; ++i)
        m[i][i] = 1.0;
    return m;
}

// With column vectors the right-hand factor acts first. Writing the factors from left to right
// therefore follows the order of transform elements in the document. The sum builds up in m, which
// has to start at zero.
Reference operator*(const Reference& a, const Reference& b)
{
    Reference m{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t k = 0; k < 4; ++k)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}

// For column vectors the offset goes into the last column; expectWorld() looks for it in the last
// row of the engine's matrix.
Reference translation(double x, double y, double z)
{
    Reference m = identity();
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
    return m;
}

// Takes one factor for the three axes, matching a scene node, which holds a single scale.
Reference scaling(double s)
{
    Reference m = identity();
    m[0][0] = m[1][1] = m[2][2] = s;
    return m;
}

// Rodrigues' formula: counter-clockwise about the axis seen from its tip.
Reference rotation(double x, double y, double z, double degrees)
{
    // Scales the axis to length 1, as the formula requires, so callers may pass any axis except a
    // zero one, which would divide by zero.
    const double length = std::sqrt(x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;
    // For 90 degrees about Z, c is 0, s is 1 and t is 1, so the first rows become (0, -1, 0) and
    // (1, 0, 0): X is turned onto Y.
    const double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0), t = 1.0 - c;
    Reference m = identity();
    m[0] = {c + x * x * t, x * y * t - z * s, x * z * t + y * s, 0.0};
    m[1] = {y * x * t + z * s, c + y * y * t, y * z * t - x * s, 0.0};
    m[2] = {z * x * t - y * s, z * y * t + x * s, c + z * z * t, 0.0};
    return m;
}

// Row by row, as a <matrix> element holds it.
Reference rows(const std::array<double, 16>& values)
{
    // Value i goes to row i / 4 and column i % 4, so value 7 lands in row 1, column 3, where the Y
    // offset stands.
    Reference m{};
    for (std::size_t i = 0; i < 16; ++i)
        m[i / 4][i % 4] = values[i];
    return m;
}

// The engine is Y up: a Z-up document swaps Y and Z, an X-up one X and Y, on both sides of the transform.
Reference inEngineAxes(const Reference& m, const std::string& upAxis)
{
    // The swap is its own inverse, so placing it on both sides expresses the transform in the
    // other axes. A Z-up translation (1, 2, 3) becomes (1, 3, 2), and a turn about Z becomes one
    // about Y in the opposite sense, because the exchange mirrors space. For Y up the swap stays
    // the identity.
    Reference swap = identity();
    const std::size_t a = upAxis == "X_UP" ? 0 : 1, b = upAxis == "X_UP" ? 1 : 2;
    if (upAxis == "Z_UP" || upAxis == "X_UP")
    {
        swap[a][a] = swap[b][b] = 0.0;
        swap[a][b] = swap[b][a] = 1.0;
    }
    return swap * m * swap;
}

// The engine multiplies row vectors, so its world matrix is the reference transposed.
void expectWorld(const SceneNode& node, const Reference& expected, const std::string& what, double tolerance = 2e-5)
{
    // Compares m[i][j] with expected[j][i]. The tolerance is absolute up to a magnitude of 1 and
    // grows in proportion beyond it, so an expected 5 may be off by 1e-4. Callers here run
    // scene->update() first, so the world matrices are current.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(node.getWorldMatrix().m[i][j], expected[j][i],
                        tolerance * std::max(1.0, std::abs(expected[j][i])))
                << what << " [" << i << "][" << j << "]";
}

void expectSameWorld(const SceneNode& a, const SceneNode& b, const std::string& what)
{
    // Both matrices come from the importer, so agreement shows that two documents mean the same,
    // not that either is right. The test using it also compares nodes with the reference.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(a.getWorldMatrix().m[i][j], b.getWorldMatrix().m[i][j], 1e-4)
                << what << " [" << i << "][" << j << "]";
}

TEST_F(ColladaImportTest, TransformElementsComposeInDocumentOrder)
{
    const Reference rx = rotation(1, 0, 0, 90), ry = rotation(0, 1, 0, 90);
    // The pairs differ in order alone. TR ends at (5, 0, 0), while RT turns the offset with it and
    // ends at (0, 0, -5). SRT scales and turns its offset of 1 along Y, giving about (0, 2.12,
    // 2.12). TwoTranslates sums to (5, 7, 10).
    const struct
    {
        const char* node;
        Reference world;
    } nodes[] = {
        {"TR", translation(5, 0, 0) * ry},
        {"RT", ry * translation(5, 0, 0)},
        {"RxRy", rx * ry},
        {"RyRx", ry * rx},
        {"RxRyMatrix", rows({0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1})},
        {"Scaled", scaling(2)},
        {"TRS", translation(1, 2, 3) * rotation(0, 0, 1, 30) * scaling(0.5)},
        {"SRT", scaling(3) * rotation(1, 0, 0, 45) * translation(0, 1, 0)},
        {"TwoTranslates", translation(1, 2, 3) * translation(4, 5, 6) * translation(0, 0, 1)},
        // Looking from (5, 0, 0) at the origin turns -Z towards -X.
        {"Look", translation(5, 0, 0) * ry},
    };
    for (const char* upAxis : {"Y_UP", "Z_UP", "X_UP"})
    {
        SCOPED_TRACE(upAxis);
        std::string text = readFixture("transform_orders.dae");
        // The same document is read under three axes; the numbers in it stay the same, and the
        // expected matrices are converted by inEngineAxes().
        replaceOnce(text, "<up_axis>Y_UP</up_axis>", std::string("<up_axis>") + upAxis + "</up_axis>");
        LogCapture::instance().clear();
        auto scene = load(text);
        ASSERT_NE(scene, nullptr);
        scene->update(0.0f);
        for (const auto& n : nodes)
            expectWorld(node(*scene, n.node), inEngineAxes(n.world, upAxis), n.node);
        // These transforms consist of turns, moves and uniform scales, which a node can represent,
        // so no approximation may be reported.
        EXPECT_FALSE(LogCapture::instance().contains("cannot hold"));
    }

    // The same figures written out for the Y-up document.
    auto scene = load(readFixture("transform_orders.dae"));
    ASSERT_NE(scene, nullptr);
    expectVector(node(*scene, "RT").getPosition(), {0, 0, -5}, "turned, then moved along its own X");
    expectVector(node(*scene, "TR").getPosition(), {5, 0, 0}, "moved, then turned in place");
    expectRotation(node(*scene, "RxRy").getRotation(), node(*scene, "RxRyMatrix").getRotation(), "as its matrix");
    // Guards against both orders being composed alike. The two rotations have a dot product of
    // 0.5, far below the 1 that equal rotations would give.
    EXPECT_LT(std::abs(Math::dot(node(*scene, "RxRy").getRotation(), node(*scene, "RyRx").getRotation())), 0.9f);
    EXPECT_FLOAT_EQ(node(*scene, "Scaled").getScale(), 2.0f);
}

TEST_F(ColladaImportTest, MatricesWithAScaleAndNestedNodesArePlacedAsComposed)
{
    auto scene = load(readFixture("scaled_nested.dae"));
    ASSERT_NE(scene, nullptr);
    scene->update(0.0f);
    // Parent, child and grandchild are multiplied from the outside in, so an error in a node's
    // decomposition is carried on and shows again in its descendants.
    const Reference parent = translation(0, 0, 4) * rotation(0, 1, 0, 45) * scaling(2);
    const Reference scaled90 = parent * rows({0, -2, 0, 1, 2, 0, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1});
    expectWorld(node(*scene, "Parent"), parent, "Parent");
    expectWorld(node(*scene, "Scaled90"), scaled90, "Scaled90");
    expectWorld(node(*scene, "Grandchild"), scaled90 * translation(1, 0, 0) * rotation(1, 0, 0, 30), "Grandchild");

    // translate * Rz(90) * scale(2): a quarter turn at twice the size.
    SceneNode& scaled = node(*scene, "Scaled90");
    // These are the node's own values, relative to its parent. The scale is 2 here although the
    // parent's scale of 2 makes it 4 in the world.
    EXPECT_NEAR(scaled.getScale(), 2.0f, 1e-5f);
    expectRotation(scaled.getRotation(), Quaternion::fromAxisAngle({0, 0, 1}, 1.5707963f), "a quarter turn");
    expectVector(scaled.getPosition(), {1, 2, 3}, "its translation");
}

TEST_F(ColladaImportTest, BlenderScenesPlaceAlikeWithMatricesAndWithTranslateRotateScale)
{
    LogCapture::instance().clear();
    // The same scene stored in two ways: as one matrix per node and as separate translate, rotate
    // and scale elements. Both go through different importer steps and must end at the same world
    // matrices.
    auto matrices = load(readFixture("blender_matrix.dae"));
    auto elements = load(readFixture("blender_trs.dae"));
    ASSERT_NE(matrices, nullptr);
    ASSERT_NE(elements, nullptr);
    matrices->update(0.0f);
    elements->update(0.0f);
    for (const char* name : {"Camera", "Cube", "Lamp"})
        expectSameWorld(node(*matrices, name), node(*elements, name), name);

    // Composes translation, then turns about Z, Y and X, then scale, the order that the element
    // form of the scene uses.
    const auto trs = [](const Vector3& t, double z, double y, double x, double s) {
        return translation(t.x, t.y, t.z) * rotation(0, 0, 1, z) * rotation(0, 1, 0, y) * rotation(1, 0, 0, x) *
               scaling(s);
    };
    const Reference cube = trs({0, 0, 1}, 30, -20, 10, 1.5);
    // The lamp is a child of the cube, so the cube's turn and its scale of 1.5 apply to the lamp's
    // offset as well.
    const Reference lamp = cube * trs({4.076245f, 1.005454f, 5.903862f}, 106.9363, 3.163707, 37.26105, 1);
    for (Scene* scene : {matrices.get(), elements.get()})
    {
        expectWorld(node(*scene, "Cube"), inEngineAxes(cube, "Z_UP"), "Cube");
        expectWorld(node(*scene, "Lamp"), inEngineAxes(lamp, "Z_UP"), "Lamp");
    }
    EXPECT_FALSE(LogCapture::instance().contains("cannot hold"));
}

TEST_F(ColladaImportTest, TransformsANodeCannotHoldKeepTheNearestPlacementWithOneLine)
{
    LogCapture::instance().clear();
    auto scene = load(readFixture("transform_approximations.dae"));
    ASSERT_NE(scene, nullptr);
    const std::string file = "COLLADA document \"" + DocumentPath + "\": ";
    // Each row has the complete line that must appear exactly once and the placement that remains.
    // Position is kept in every case; rotation and scale are replaced by values that a node can
    // hold. For the skew and the lookat the element is ignored and the rest of the node is still
    // read, as the offset of "Skewed" shows.
    const struct
    {
        const char* node;
        std::string line;
        Vector3 position;
        float scale;
    } cases[] = {
        {"Stretched",
         "node \"Stretched\" has a scale that differs by axis, which a scene node cannot hold",
         {1, 0, 0},
         2},
        {"Mirrored", "node \"Mirrored\" has a mirror, which a scene node cannot hold", {0, 0, 0}, 1},
        // The nearest rotation of a shear in the XY plane turns about Z.
        {"Sheared", "node \"Sheared\" has a shear, which a scene node cannot hold", {0, 0, 0}, 1.0206f},
        {"Skewed", "the <skew> of node \"Skewed\" is not read", {0, 3, 0}, 1},
        {"Blind", "a <lookat> of node \"Blind\" gives no direction and is not read", {0, 0, 0}, 1},
        {"Flat", "node \"Flat\" has a flattening, which a scene node cannot hold", {0, 0, 0}, 2.0f / 3.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(LogCapture::instance().count(file + c.line), 1u) << c.line;
        SceneNode& n = node(*scene, c.node);
        expectVector(n.getPosition(), c.position, c.node);
        EXPECT_NEAR(n.getScale(), c.scale, 1e-3f) << c.node;
        // The rotations may turn about Z at most, and the X and Y parts must vanish. "Sheared" is
        // the one case with a turn left over; the others must come out unrotated.
        EXPECT_NEAR(n.getRotation().x, 0.0f, 1e-5f) << c.node;
        EXPECT_NEAR(n.getRotation().y, 0.0f, 1e-5f) << c.node;
        if (std::string(c.node) != "Sheared")
            expectRotation(n.getRotation(), Quaternion(), c.node);
    }
}

// --- animations ------------------------------------------------------------------

std::string channel(const std::string& id, const std::string& target, const std::string& times, int keys,
                    const std::string& values, const std::string& params)
{
    // Builds an animation with a time source, a value source, a sampler and a channel, tied
    // together by ids made from id. The key count goes to both accessors, and each key takes as
    // many values as params has names: two keys of "X Y Z" need six. No interpolation is stated.
    return R"(<animation id=")" + id + R"(">)" + source(id + "-in", times, keys, "TIME") +
           source(id + "-out", values, keys, params) + R"(<sampler id=")" + id +
           R"(-s"><input semantic="INPUT" source="#)" + id + R"(-in"/><input semantic="OUTPUT" source="#)" + id +
           R"(-out"/></sampler><channel source="#)" + id + R"(-s" target=")" + target + R"("/></animation>)";
}

std::string animatedBox(const std::string& channels, const std::string& upAxis = "")
{
    // The sids are what channel targets name after the slash. The static values, an offset of (1,
    // 2, 3) and turns of 30 degrees about Z and 10 about X, are what axes without a channel must
    // fall back on. There is no rotate about Y.
    return document(
        "<library_animations>" + channels + "</library_animations>" +
            visualScene(R"(<node id="Box01" name="Box01"><translate sid="translate">1 2 3</translate>)"
                        R"(<rotate sid="rotateZ">0 0 1 30</rotate><rotate sid="rotateX">1 0 0 10</rotate></node>)"),
        upAxis);
}

const AnimationSet<SceneNode>& onlySet(SceneNode& node)
{
    // The count is checked with EXPECT because the function returns a reference; at() then throws
    // on an empty list and so ends the test before a slot that is not there can be read.
    const auto& slots = node.getAnimationController().getSlots();
    EXPECT_EQ(slots.size(), 1u);
    return slots.at(0)->instance->getSet();
}

TEST_F(ColladaImportTest, ChannelsFillTheTracksTheirTargetsName)
{
    // Two channels name parts of the box. The other two name a missing node and an unknown sid,
    // and they are skipped without failing the import, which leaves two animations.
    auto scene = load(animatedBox(channel("a", "Box01/translate", "0 1", 2, "1 2 3  5 2 3", "X Y Z") +
                                  channel("b", "Box01/rotateZ.ANGLE", "0 2", 2, "30 90", "ANGLE") +
                                  channel("c", "Nobody/translate", "0 1", 2, "0 0 0 1 1 1", "X Y Z") +
                                  channel("d", "Box01/unknown", "0 1", 2, "0 1", "X")));
    ASSERT_NE(scene, nullptr);
    SceneNode& box = node(*scene, "Box01");
    const AnimationSet<SceneNode>& set = onlySet(box);
    EXPECT_EQ(set.getName(), CrcString("loaded_anim"));
    ASSERT_EQ(set.getNumAnimations(), 2u);
    EXPECT_EQ(set.getAnimationApplier(0), &SceneNodePositionAnimationApplier::instance());
    EXPECT_EQ(set.getAnimationApplier(1), &SceneNodeRotationAnimationApplier::instance());
    EXPECT_NE(dynamic_cast<AnimationKeysVector3*>(set.getAnimation(0)), nullptr);
    auto* euler = dynamic_cast<AnimationEulerSeparated*>(set.getAnimation(1));
    ASSERT_NE(euler, nullptr);
    // Tracks are indexed by axis, so the Z turn is track 2 and has its two keys. The X turn has no
    // channel and becomes a single key holding its static angle.
    EXPECT_EQ(euler->getTrack(2)->getNumKeys(), 2u);
    ASSERT_EQ(euler->getTrack(0)->getNumKeys(), 1u) << "static X angle";
    // Document angles are in degrees and the keys in radians: 10 times pi / 180 is about 0.1745.
    EXPECT_NEAR(euler->getTrack(0)->getKey(0).value, 10 * 0.017453292f, 1e-6f);
    EXPECT_NEAR(euler->getTrack(1)->getKey(0).value, 0.0f, 1e-6f) << "no rotate about Y";

    // Played halfway, the node is between its keys.
    box.getAnimationController().playAnimationSet(&set, false);
    scene->update(0.5f);
    // Half a second into keys that run from 1 to 5 in one second gives 3. The margin of 0.02
    // leaves room for keys being passed slightly early: a millisecond amounts to 0.004 here.
    EXPECT_NEAR(box.getPosition().x, 3.0f, 0.02f) << "halfway";
}

TEST_F(ColladaImportTest, SplitTranslationsTakeStaticValuesOnUnanimatedAxes)
{
    // Animates one axis of a Z-up document, so both the choice of track and the static values of
    // the other two have to go through the axis exchange.
    auto scene = load(animatedBox(channel("z", "Box01/translate.Z", "0 1", 2, "3 7", "Z"), "Z_UP"));
    ASSERT_NE(scene, nullptr);
    const AnimationSet<SceneNode>& set = onlySet(node(*scene, "Box01"));
    ASSERT_EQ(set.getNumAnimations(), 1u);
    auto* position = dynamic_cast<AnimationVec3Separated*>(set.getAnimation(0));
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->getTrack(1)->getNumKeys(), 2u) << "document Z is engine Y";
    EXPECT_FLOAT_EQ(position->getTrack(1)->getKey(1).value, 7.0f);
    ASSERT_EQ(position->getTrack(0)->getNumKeys(), 1u);
    EXPECT_FLOAT_EQ(position->getTrack(0)->getKey(0).value, 1.0f);
    ASSERT_EQ(position->getTrack(2)->getNumKeys(), 1u);
    EXPECT_FLOAT_EQ(position->getTrack(2)->getKey(0).value, 2.0f) << "static engine Z is document Y";
}

TEST_F(ColladaImportTest, MalformedChannelsFailTheImport)
{
    // Targets that name an existing node but a part that is not read. Unlike targets that match
    // nothing, these fail the import, as dropping them would lose motion of a node that does
    // exist.
    const struct
    {
        const char* target;
        const char* reason;
    } unread[] = {
        {"Box01/translate.W", "names a part of a translation other than X, Y or Z"},
        {"Box01/rotateZ", "names a part of a rotation other than its ANGLE"},
        {"Box01/rotateZ.AXIS", "names a part of a rotation other than its ANGLE"},
        {"Box01/rotateZ(3)", "names a part of a rotation other than its ANGLE"},
        {"Box01", "names a whole node (its transform elements are read)"},
    };
    for (const auto& u : unread)
        expectFailure(animatedBox(channel("u", u.target, "0", 1, "1", "A")),
                      std::string("Channel target \"") + u.target + "\" " + u.reason);
    // Two keys of three components need six values and three are given, so the range check for
    // accessors applies to animation data as it does to geometry.
    expectFailure(animatedBox(channel("t", "Box01/translate", "0 1", 2, "1 2 3", "X Y Z")),
                  "accessor inside its array");
    // The three values fill an accessor of three elements, so the range check passes after the
    // edit. The failure then comes from comparing two times with three values.
    std::string uneven = animatedBox(channel("x", "Box01/translate.X", "0 1", 2, "1 2 3", "X"));
    replaceOnce(uneven, R"(accessor source="#x-out-array" count="2")", R"(accessor source="#x-out-array" count="3")");
    expectFailure(uneven, "times.size() == values.size() (programmer specific)");
}

TEST_F(ColladaImportTest, ChannelsWithoutKeysAreLeftOutWithOneLine)
{
    auto scene = load(readFixture("keyless_channel.dae"));
    ASSERT_NE(scene, nullptr);
    // One summary line with the number of channels is expected, not a line per channel: the phrase
    // occurs once and the figure in it is 2.
    EXPECT_EQ(LogCapture::instance().count("animation channels without keys left out"), 1u);
    EXPECT_TRUE(LogCapture::instance().contains("\": 2 animation channels without keys left out"));
    SceneNode& box = node(*scene, "Box");
    const AnimationSet<SceneNode>& set = onlySet(box);
    ASSERT_EQ(set.getNumAnimations(), 1u) << "the keyed translation alone";
    EXPECT_EQ(set.getAnimationApplier(0), &SceneNodePositionAnimationApplier::instance());

    box.getAnimationController().playAnimationSet(&set, false);
    scene->update(0.5f);
    EXPECT_NEAR(box.getPosition().x, 2.0f, 0.02f) << "halfway";
    // Playing and stepping the set must not touch a track without keys, which would show up in the
    // log as a failed debug check.
    EXPECT_FALSE(LogCapture::instance().contains("debug check"));
}

TEST_F(ColladaImportTest, UnreadableDocumentsGiveNoScene)
{
    // Broken markup and an empty text take the same way out: no scene, a reason and the closing
    // message with the path.
    expectFailure("<COLLADA><unclosed", "Error while opening DOM from DAE");
    expectFailure("", "Error while opening DOM from DAE");
    // A cut-off document with a mismatched tag, on which the DOM's reader would loop for ever.
    expectFailure(readFixture("reader_loop.dae"), "Error while opening DOM from DAE");
    EXPECT_TRUE(LogCapture::instance().contains("COLLADA document \"" + DocumentPath + "\": "));
    // Goes through the file entry point, which must answer a missing file with a null scene, just
    // as unreadable text does.
    EXPECT_EQ(Collada::Import::fromFile("loaded_anim", "/scenes/missing.dae"), nullptr);
    // A UTF-16 document cut short.
    const std::string utf16 = readFixture("cube_utf16.dae");
    // Half of the file still begins like a UTF-16 document, so it is the conversion that fails,
    // with a message of its own.
    expectFailure(utf16.substr(0, utf16.size() / 2), "a UTF-16 document that cannot be read: ");

    // An extension element whose name would overrun the DOM's copy of it.
    const std::string longName(130, 'n');
    expectFailure(document("<extra><technique profile=\"any\"><" + longName + "/></technique></extra>"),
                  "COLLADA document \"" + DocumentPath + "\": an element name of 130 characters");
    const std::string longestAllowed(100, 'n');
    LogCapture::instance().clear();
    // The document has no scene, so the result is ignored; what counts is that a name of 100
    // characters does not bring up the message that one of 130 does.
    load(document("<extra><technique profile=\"any\"><" + longestAllowed + "/></technique></extra>"));
    EXPECT_FALSE(LogCapture::instance().contains("an element name of"));
}

TEST_F(ColladaImportTest, NestedAnimationsPlayHeldCurvedAndScaledKeysAsExported)
{
    LogCapture::instance().clear();
    auto scene = load(readFixture("nested_animations.dae"));
    ASSERT_NE(scene, nullptr);
    SceneNode& cube = node(*scene, "Cube");
    SceneNode& lamp = node(*scene, "Lamp");
    ASSERT_EQ(cube.getAnimationController().getSlots().size(), 1u) << "animations inside a container";
    ASSERT_EQ(lamp.getAnimationController().getSlots().size(), 1u) << "animations two containers deep";
    SceneNode& camera = node(*scene, "Camera");
    // Taken before any set is started, because playing writes to the node's rotation and the
    // original could not be read afterwards.
    const Quaternion cameraTurn = camera.getRotation();
    cube.getAnimationController().playAnimationSet(&onlySet(cube), false);
    lamp.getAnimationController().playAnimationSet(&onlySet(lamp), false);
    camera.getAnimationController().playAnimationSet(&onlySet(camera), false);
    SceneNode& turned = node(*scene, "Turned");
    turned.getAnimationController().playAnimationSet(&onlySet(turned), false);
    // Only the Z angle varies with time; the turns of 30 degrees about Y and 20 about X stay fixed
    // behind it. Building the reference in this order catches an importer that applies the
    // animated turn last.
    const auto turnedBy = [](double z) {
        return inEngineAxes(rotation(0, 0, 1, z) * rotation(0, 1, 0, 30) * rotation(1, 0, 0, 20), "Z_UP");
    };

    // The steps add up: the checks below are at 0.25 s, after the next step at 0.5 s, and after
    // the last at 1.5 s. For the eased turn s is 0.25, so 90 * (0.1875 - 0.03125) gives 14.0625
    // degrees.
    scene->update(0.25f);
    // The BEZIER ease turns 90 (3 s^2 - 2 s^3) degrees, where a line would give 22.5 (the engine's keys
    // are passed a millisecond early, so the curve is a little ahead); the held X stays at 0.
    expectWorld(lamp, inEngineAxes(translation(0, 0.25, 0) * rotation(0, 0, 1, 14.0625), "Z_UP"), "at 0.25 s", 0.02);
    // The animated turn about Z keeps its place before the turns about Y and X.
    expectWorld(turned, turnedBy(56.25), "three turns at 0.25 s", 0.01);

    // Brings the time to 0.5 s. Interpolating the two matrices element by element would shrink the
    // cube on the way, so the expected scale of 2 shows that turn and scale are interpolated
    // separately.
    scene->update(0.25f);
    // Halfway between two matrices that hold a scale of 2: a turn of 45 degrees, the scale kept.
    expectWorld(cube, inEngineAxes(translation(1, 0, 0) * rotation(0, 0, 1, 45) * scaling(2), "Z_UP"), "at 0.5 s",
                0.01);

    // A camera's keys turn it as its own transform does, looking down its -Z axis.
    expectRotation(camera.getRotation(), cameraTurn, "a camera's keys");

    // Brings the time to 1.5 s, between the held key and the next. The expected position is in
    // engine axes, so its last component is the document's Y.
    scene->update(1.0f);
    // The STEP key of 1 s holds until the key of 2 s.
    expectVector(lamp.getPosition(), {4, 0, 1}, "at 1.5 s");
    expectWorld(turned, turnedBy(90), "three turns at 1.5 s", 1e-4);

    // The unsupported interpolation is reported once, with the channel's target, and the channel
    // is still played. The count of the bare phrase below makes sure that no other channel was
    // downgraded.
    EXPECT_EQ(LogCapture::instance().count("COLLADA document \"" + DocumentPath +
                                           "\": channel \"Lamp/location.Y\" has HERMITE keys, played as linear"),
              1u);
    EXPECT_EQ(LogCapture::instance().count("played as linear"), 1u);
    EXPECT_FALSE(LogCapture::instance().contains("which is not played"));
}

} // namespace
