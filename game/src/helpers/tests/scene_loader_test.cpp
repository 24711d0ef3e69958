// The scene loader on scene fragments: each property element read back from
// the node it filled, include expansion, node counting and the failures the
// loader reports and goes on after.
#include "game/src/helpers/scene_loader.h"
#include "game/src/helpers/tests/data_test_world.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "game/src/helpers/tests/mounted_scratch.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_patch2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/particle/random_lightning.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Nothing is written at this path, since load() parses from memory. The loader needs it to resolve
// relative names, so src="missing.xml" becomes /scratch/missing.xml, and to name the scene in its
// messages.
const char* const ScenePath = "/scratch/test.scn";

// Neither the set nor its animation loops, so it comes to an end and its node is counted. The keys
// run from time 0 to 1, which leaves room to start at 0.5.
const char* const FiniteAnimset = R"(<animation_set looped="0">
  <animation applier="alpha" priority="0" weight="1" start="0" looped="0" type="keys">
    <keys type="float"><float><key time="0">0</key><key time="1">1</key></float></keys>
  </animation>
</animation_set>)";
// Differs from the finite set only in the two looped flags, so a different node count can come
// only from them.
const char* const LoopedAnimset = R"(<animation_set looped="1">
  <animation applier="alpha" priority="0" weight="1" start="0" looped="1" type="keys">
    <keys type="float"><float><key time="0">0</key><key time="1">1</key></float></keys>
  </animation>
</animation_set>)";

// An uncompressed 32-bit TGA, opaque white, rows from the top.
std::string whiteTga(int width, int height)
{
    // The zero fill is relied on: header bytes not set below must stay 0. Width and height go in
    // low byte first, so 101 is stored as 101, 0 and 300 would be 44, 1.
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = char(width & 0xFF);
    header[13] = char(width >> 8);
    header[14] = char(height & 0xFF);
    header[15] = char(height >> 8);
    header[16] = 32;
    header[17] = 0x28;
    // The width is widened first so that the whole product is computed as size_t: 101 by 50 gives
    // 101 * 50 * 4 = 20200 bytes. Filling all four channels with 0xFF makes the pixels both white
    // and opaque.
    return header + std::string(std::size_t(width) * height * 4, '\xFF');
}

// Files and the string table are set up once per suite, while gtest builds a new fixture, and so a
// new scene and root_, for each test. load() adds nodes below root_ and never removes the earlier
// ones; first() and names() read them back. A test that loads several fragments and compares names
// has to delete the old nodes itself.
class SceneLoaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once for SceneLoaderTest and again for the parameterized suite derived from it. The
        // pointer left over from the previous suite is replaced here before anything uses it.
        scratch_ = new MountedScratch;
        scratch_->write("finite.animset", FiniteAnimset);
        scratch_->write("looped.animset", LoopedAnimset);
        // NAME and X are placeholders for the replace elements of an include. Replacing is
        // case-sensitive: X becomes 5 without touching the attribute name x beside it.
        scratch_->write("lamp.xml", R"(<object2d name="NAME"><position x="X" y="7"/></object2d>)");
        // 101 by 50: odd, so that centring shows the truncation.
        scratch_->write("tex101.tga", whiteTga(101, 50));
        StringBase::initialize();
    }
    static void TearDownTestSuite()
    {
        // Taken down in the reverse order of the set-up, so the string table is gone before the
        // scratch folder.
        StringBase::shutdown();
        delete scratch_;
    }
    // The capture is a single instance shared by all tests. Without clearing, a message from an
    // earlier test could satisfy contains() in this one.
    void SetUp() override { log().clear(); }

    static LogCapture& log() { return LogCapture::instance(); }

    // Loads "<scene>" + body + "</scene>" into the scene; the count of animated nodes.
    unsigned load(const std::string& body)
    {
        TiXmlDocument document;
        EXPECT_TRUE(TiXmlExt::parseDocument(document, "<scene>" + body + "</scene>")) << body;
        // A value that no case expects, so a loader that fails to write the count is noticed
        // rather than passing as 0.
        unsigned count = 99;
        Helpers::loadSceneNodeTreeFromXml(root_, *document.RootElement(), ScenePath, nullptr, &count);
        return count;
    }
    // Needs at least one child, because front() of an empty list is undefined. Callers assert on
    // names() beforehand.
    SceneNode& first() { return root_.getChildren().front(); }
    // Names in child order, with an empty string for an unnamed node, so one comparison checks
    // number, order and identity: {""} means exactly one node without a name.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const SceneNode& node : root_.getChildren())
            out.push_back(node.getName().text);
        return out;
    }

    static inline MountedScratch* scratch_ = nullptr;
    // Must stay declared before root_, whose initializer uses the scene: members are initialized
    // in the order of declaration.
    Scene2d scene_{"scene_loader_test", 1024, 768};
    // Below the world, beside the scene's camera.
    SceneNode& root_ = [this]() -> SceneNode& {
        // A parent of its own keeps the camera out of getChildren(), so names() lists just what
        // was loaded.
        SceneNode* node = scene_.createNode(CrcString("root"));
        scene_.getWorld().attachChild(*node);
        return *node;
    }();
};

// One fragment per property rule; check reads the fields back from the first node.
struct PropertyCase
{
    const char* name;
    const char* xml;
    std::function<void(SceneNode&)> check;
};

// Found by gtest through argument-dependent lookup, so it has to stay in the namespace of
// PropertyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PropertyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Checks the class the loader created for a tag as well as giving access to it. A mismatch throws,
// which gtest reports as a failure of that test, instead of dereferencing null.
template <class T>
T& as(SceneNode& node)
{
    T* typed = dynamic_cast<T*>(&node);
    if (!typed)
        throw std::runtime_error("node of another class");
    return *typed;
}

const PropertyCase propertyCases[] = {
    {"NodePositionOffsetAndRounding",
     R"(<node name="n"><position x="1" y="2" z="3" wx="4" wy="5" wz="6" force_round_xy="1"/></node>)",
     [](SceneNode& n) {
         EXPECT_EQ(n.getName().text, "n");
         // The fragment uses six different numbers, so a swapped axis or a mix-up of x and wx
         // shows.
         EXPECT_EQ(n.getPosition(), Vector3(1, 2, 3));
         EXPECT_EQ(n.getWorldOffset(), Vector3(4, 5, 6));
         EXPECT_TRUE(n.getRoundWorldXY());
     }},
    {"NodeWithoutNameHasAnEmptyOne", R"(<node/>)", [](SceneNode& n) { EXPECT_TRUE(n.getName().text.empty()); }},
    {"RotationZ180", R"(<node><rotationZ degrees="180"/></node>)",
     [](SceneNode& n) {
         // A rotation is kept as a quaternion, which holds half the angle: 180 degrees gives z =
         // sin 90 = 1 and w = cos 90 = 0. The tolerance absorbs the rounding of pi.
         EXPECT_NEAR(n.getRotation().x, 0.0f, 1e-6f);
         EXPECT_NEAR(n.getRotation().z, 1.0f, 1e-6f);
         EXPECT_NEAR(n.getRotation().w, 0.0f, 1e-6f);
     }},
    {"EnabledFalse", R"(<node><enabled value="0"/></node>)", [](SceneNode& n) { EXPECT_FALSE(n.isEnabled()); }},
    {"OnlyTheFirstElementCounts", R"(<node><enabled value="0"/><enabled value="1"/></node>)",
     [](SceneNode& n) { EXPECT_FALSE(n.isEnabled()); }},
    {"AutoCenterWithAddPivot",
     R"(<object2d><texture src="tex101.tga"/><pivot auto_center="1"/><position x="10" y="20" add_pivot="1"/></object2d>)",
     [](SceneNode& n) {
         auto& o = as<SceneObject2d>(n);
         // Half of 101 by 50, cut to whole numbers: 50 and 25.
         EXPECT_EQ(o.getPivot(), Vector2(50, 25));
         // add_pivot uses the centred pivot: 10 + 50 = 60 and 20 + 25 = 45.
         EXPECT_EQ(o.getPosition(), Vector3(60, 45, 0));
     }},
    {"PivotAddedToPosition",
     R"(<object2d><pivot x="5" y="6"/><position x="10" y="20" z="4" add_pivot="1"/></object2d>)",
     [](SceneNode& n) {
         auto& o = as<SceneObject2d>(n);
         EXPECT_EQ(o.getPivot(), Vector2(5, 6));
         // The pivot has two components, so x and y become 10 + 5 and 20 + 6 while z stays 4.
         EXPECT_EQ(o.getPosition(), Vector3(15, 26, 4));
     }},
    {"AutoCenterWithoutPositionKeepsThePivot",
     R"(<object2d><texture src="tex101.tga"/><pivot auto_center="1"/></object2d>)",
     [](SceneNode& n) { EXPECT_EQ(as<SceneObject2d>(n).getPivot(), Vector2(0, 0)); }},
    {"SizeAndTexCoordsAreRaw",
     R"(<object2d><size width="40" height="3x"/><tex_coords left="0.25" bottom="0.5"/></object2d>)",
     [](SceneNode& n) {
         auto& o = as<SceneObject2d>(n);
         EXPECT_EQ(o.getWidth(), 40.0f);
         // Reading stops at the first character that is not part of the number, so "3x" counts as
         // 3 and is no error.
         EXPECT_EQ(o.getHeight(), 3.0f);
         EXPECT_EQ(o.getTexCoords().x, 0.25f);
         // The coordinates are one four-part vector with left in x and bottom in w.
         EXPECT_EQ(o.getTexCoords().w, 0.5f);
     }},
    {"ScaleAlphaVisibleInteractive",
     R"(<object2d><scale value="2"/><alpha value="0.5"/><visible value="0"/><interactive value="1"/></object2d>)",
     [](SceneNode& n) {
         auto& o = as<SceneObject2d>(n);
         EXPECT_EQ(o.getScale(), 2.0f);
         EXPECT_EQ(o.getAlphaBase(), 0.5f);
         EXPECT_FALSE(o.isVisible());
         EXPECT_TRUE(o.isPickable());
     }},
    {"ColorHex", R"(<object2d><color value="80FF0000"/></object2d>)",
     [](SceneNode& n) { EXPECT_EQ(as<SceneObject2d>(n).getColor(), 0x80FF0000u); }},
    {"ColorWithoutHexDigitIsOpaqueBlack", R"(<object2d><color value="zz"/></object2d>)",
     [](SceneNode& n) { EXPECT_EQ(as<SceneObject2d>(n).getColor(), 0xFF000000u); }},
    {"TextAlignmentWords", R"(<text><align hor="right" vert="bottom"/></text>)",
     [](SceneNode& n) {
         EXPECT_EQ(as<SceneText>(n).getHorAlignment(), TAH_Right);
         EXPECT_EQ(as<SceneText>(n).getVertAlignment(), TAV_Bottom);
     }},
    {"TextAlignmentIsCaseSensitive", R"(<text><align hor="Center" vert="center"/></text>)",
     [](SceneNode& n) {
         // The capital C makes the word unknown, and the text ends up aligned left; the lower-case
         // word for the vertical direction is accepted.
         EXPECT_EQ(as<SceneText>(n).getHorAlignment(), TAH_Left);
         EXPECT_EQ(as<SceneText>(n).getVertAlignment(), TAV_Center);
     }},
    {"TextColoursAndInterval", R"(<text><interval mul="1.5"/><color text="FF00FF00" border="FF0000FF"/></text>)",
     [](SceneNode& n) {
         auto& t = as<SceneText>(n);
         EXPECT_EQ(t.getInterval(), 1.5f);
         EXPECT_EQ(t.getColor(), 0xFF00FF00u);
         EXPECT_EQ(t.getBorderColor(), 0xFF0000FFu);
         // The fragment mentions borders only through their colour, and they are drawn.
         EXPECT_TRUE(t.getDrawBorders());
     }},
    {"StringAsWritten", R"(<text><string localize="0">menu/main/title</string></text>)",
     [](SceneNode& n) { EXPECT_EQ(as<SceneText>(n).getText(), L"menu/main/title"); }},
    {"StringLookedUp", R"(<text><string>menu/main/title</string></text>)",
     [](SceneNode& n) { EXPECT_EQ(as<SceneText>(n).getText(), L"Main menu"); }},
    {"CharacterwiseFadePaused",
     R"(<text_ex><string localize="0">ab</string><characterwise_fade in="1" time_per_char_ms="50" next_char_delay_ms="20" paused="1"/></text_ex>)",
     [](SceneNode& n) {
         auto& t = as<SceneTextEx>(n);
         EXPECT_TRUE(t.isFadingIn());
         // Pausing does not end the fade: it counts as fading in and as paused at once.
         EXPECT_TRUE(t.isCharacterwiseFadePaused());
     }},
    {"PatchGrid", R"(<patch2d name="p"><discretization segments_x="3" segments_y="2"/><vertex_alpha default="0.5"/>
        <pivot x="2" y="3"/><scale value="2"/><enable value="0"/><patch_alpha value="0.25"/></patch2d>)",
     [](SceneNode& n) {
         auto& p = as<ScenePatch2d>(n);
         EXPECT_EQ(p.getName().text, "p");
         EXPECT_EQ(p.getDiscretizationX(), 3u);
         EXPECT_EQ(p.getDiscretizationY(), 2u);
         // Three by two segments have four by three vertices, so index (3, 2) is the far corner.
         // Reading it shows that the default reached the last vertex.
         EXPECT_EQ(p.getVertexAlpha(3, 2), 0.5f);
         EXPECT_EQ(p.getPivot(), Vector2(2, 3));
         EXPECT_EQ(p.getSizeScale(), 2.0f);
         // A patch is switched by the element enable, whereas a plain node uses enabled.
         EXPECT_FALSE(p.isEnabled());
         EXPECT_EQ(p.getPatchAlpha(), 0.25f);
     }},
    {"PatchDefaults", R"(<patch2d/>)",
     [](SceneNode& n) {
         auto& p = as<ScenePatch2d>(n);
         EXPECT_EQ(p.getDiscretizationX(), 1u);
         EXPECT_EQ(p.getDiscretizationY(), 1u);
         EXPECT_EQ(p.getVertexAlpha(1, 1), 1.0f);
     }},
    {"LightningShape", R"(<lightning><source x="1" y="2"/><target x="3" y="4"/><size width="5"/><time mul="2"/>
        <init_settings><curve amp="0.3" max="0.4"/></init_settings></lightning>)",
     [](SceneNode& n) {
         auto& l = as<Lightning>(n);
         EXPECT_EQ(l.getSource(), Vector2(1, 2));
         EXPECT_EQ(l.getTarget(), Vector2(3, 4));
         EXPECT_EQ(l.getWidth(), 5.0f);
         EXPECT_EQ(l.getSectionLength(), 10.0f);
         EXPECT_EQ(l.getFlickerSpeed(), 2.0f);
     }},
    {"RandomLightningPositions",
     R"(<random_lightning><possible_positions><pos source_x="1" target_y="2" z="3"/><pos/></possible_positions>
        <switch_time min="1" max="2"/><idle_time min="3" max="4"/><shuffle cyclic="1"/><size width="6"/></random_lightning>)",
     [](SceneNode& n) {
         auto& r = as<RandomLightning>(n);
         // Stops the case here on a wrong size, as the lines below index the list. The empty pos
         // element counts as a position too.
         ASSERT_EQ(r.getPositions().size(), 2u);
         // Coordinates left out are 0: only source_x and target_y are given.
         EXPECT_EQ(r.getPositions()[0].source, Vector2(1, 0));
         EXPECT_EQ(r.getPositions()[0].target, Vector2(0, 2));
         EXPECT_EQ(r.getPositions()[0].z, 3.0f);
         EXPECT_TRUE(r.isCyclic());
         // The timer lies somewhere between min and max, so the test checks a range, above 1 and
         // up to 2, rather than one value.
         EXPECT_GT(r.getSwitchTimer(), 1.0f);
         EXPECT_LE(r.getSwitchTimer(), 2.0f);
         // The size element is passed on to the lightning held inside.
         EXPECT_EQ(r.getLightning().getWidth(), 6.0f);
     }},
    {"ShuffleRepeatingTheSettingLeavesTheOrder",
     R"(<random_lightning><possible_positions><pos/><pos/></possible_positions><shuffle cyclic="0"/></random_lightning>)",
     [](SceneNode& n) {
         EXPECT_FALSE(as<RandomLightning>(n).isCyclic());
         // A shuffle element that asks for cyclic="0" must not fill the bag.
         EXPECT_TRUE(as<RandomLightning>(n).getBag().empty());
     }},
};

class ScenePropertyTest : public SceneLoaderTest, public ::testing::WithParamInterface<PropertyCase>
{
};

TEST_P(ScenePropertyTest, ReadsBackFromTheNode)
{
    load(GetParam().xml);
    // Has to stop the test on failure, because first() needs a child.
    ASSERT_EQ(names().size(), 1u);
    GetParam().check(first());
}

// The case name becomes the end of the test name, as in ReadsBackFromTheNode/ColorHex. gtest
// requires it to be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Fragments, ScenePropertyTest, ::testing::ValuesIn(propertyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, FailuresAreReportedAndLoadingGoesOn)
{
    struct Case
    {
        const char* xml;
        const char* message;
        // The children of the root afterwards. A refused element leaves nothing behind, not even
        // its own children: "in" below the unknown sprite is absent. In the last two cases only a
        // detail is wrong, so the unnamed node itself stays.
        std::vector<std::string> names;
    } cases[] = {
        {R"(<sprite name="s"><children><node name="in"/></children></sprite><node name="after"/>)",
         "unrecognized tag <sprite>",
         {"after"}},
        {R"(<include src="missing.xml"/><node name="after"/>)",
         "could not open file \"/scratch/missing.xml\"!",
         {"after"}},
        {R"(<include src="lamp.xml"><replace what="NAME" with="&quot;"/></include><node name="after"/>)",
         "could not parse included XML after replacements",
         {"after"}},
        {R"(<text><align hor="Center"/></text>)", "Unrecognized horizontal text alignment: \"Center\"", {""}},
        {R"(<patch2d/>)", "no discretization specified, defaulting to 1x1 segments!", {""}},
    };
    for (const Case& c : cases)
    {
        // Nodes of the previous case would show up in names(). They are marked first and deleted
        // afterwards, so the list does not change while it is being walked.
        for (SceneNode& node : root_.getChildren())
            node.markForDestruction();
        scene_.deleteMarkedNodes(root_);
        // Each message has to come from its own case.
        log().clear();
        load(c.xml);
        EXPECT_EQ(names(), c.names) << c.xml;
        EXPECT_TRUE(log().contains(c.message)) << c.xml;
    }
}

TEST_F(SceneLoaderTest, PatchGridsOutOfBoundsAreRefusedForOneCell)
{
    // Zero and anything above 512 on a side are refused, and so are too many cells in total: 512
    // by 128 is 65536 cells and passes, 300 by 300 is 90000 and fails although both sides are
    // small enough. For 65535 by 65537 the vertex count, 65536 * 65538, would wrap to 131072 in 32
    // bits.
    const struct
    {
        unsigned x, y;
        bool allowed;
    } cases[] = {{0, 4, false},       {4, 0, false},         {513, 1, false},  {1, 513, false}, {300, 300, false},
                 {3000, 3000, false}, {65535, 65537, false}, {512, 128, true}, {1, 512, true}};
    for (const auto& c : cases)
    {
        // Written the way the loader's message spells the grid, for example 3000x3000; the search
        // below depends on it.
        const std::string grid = std::to_string(c.x) + "x" + std::to_string(c.y);
        SCOPED_TRACE(grid);
        for (SceneNode& node : root_.getChildren())
            node.markForDestruction();
        scene_.deleteMarkedNodes(root_);
        log().clear();
        load(R"(<patch2d name="p"><discretization segments_x=")" + std::to_string(c.x) + R"(" segments_y=")" +
             std::to_string(c.y) + R"("/><vertex_alpha default="1"/></patch2d><node name="after"/>)");
        // The patch survives a refused grid and the node after it is still loaded. first() below
        // relies on this check.
        ASSERT_EQ(names(), (std::vector<std::string>{"p", "after"}));
        const auto& patch = as<ScenePatch2d>(first());
        EXPECT_EQ(patch.getDiscretizationX(), c.allowed ? c.x : 1u);
        EXPECT_EQ(patch.getDiscretizationY(), c.allowed ? c.y : 1u);
        // Compares two booleans, so the message must appear for a refused grid and must be missing
        // for an allowed one.
        EXPECT_EQ(log().contains(grid + " segments in \"/scratch/test.scn\" refused"), !c.allowed);
        EXPECT_FALSE(log().contains("debug check"));
    }
}

TEST_F(SceneLoaderTest, PatchWithoutVertexAlphaWarnsTwice)
{
    // The bare tag lacks both the grid and the vertex alpha. The exact count also catches an
    // additional warning.
    load("<patch2d/>");
    EXPECT_EQ(log().messagesAtLevel(LogLevel::Warning).size(), 2u);
}

TEST_F(SceneLoaderTest, IncludeReplacesEveryOccurrenceAndResolvesAgainstTheIncludingFile)
{
    // lamp.xml is looked up beside ScenePath, as /scratch/lamp.xml.
    load(R"(<include src="lamp.xml"><replace what="NAME" with="lamp_NAME_1"/><replace what="X" with="5"/></include>)");
    ASSERT_EQ(names().size(), 1u);
    // Replaced text is not scanned again: the inserted NAME stays.
    EXPECT_EQ(first().getName().text, "lamp_NAME_1");
    // x comes from the replacement, y from the included file itself.
    EXPECT_EQ(first().getPosition(), Vector3(5, 7, 0));
}

// An empty text to replace is found at every position: the include is
// expanded with that replace left out.
TEST_F(SceneLoaderTest, AReplaceOfEmptyTextIsSkipped)
{
    load(R"(<include src="lamp.xml"><replace what="" with="x"/><replace what="NAME" with="lamp"/></include>)");
    // The replace that follows the skipped one still takes effect.
    ASSERT_EQ(names(), std::vector<std::string>{"lamp"});
    EXPECT_TRUE(log().contains("empty \"what\""));
}

TEST_F(SceneLoaderTest, ExpandIncludeChecksTheRootTag)
{
    TiXmlDocument document;
    ASSERT_TRUE(TiXmlExt::parseDocument(document, R"(<include_object src="lamp.xml"/>)"));
    // The same element is expanded twice; only the required tag differs. lamp.xml has object2d at
    // its root, so the first call succeeds and the second is refused.
    EXPECT_TRUE(Helpers::expandInclude("object2d", ScenePath, *document.RootElement()));
    EXPECT_FALSE(Helpers::expandInclude("node", ScenePath, *document.RootElement()));
    EXPECT_TRUE(log().contains("expanded XML root tag <object2d> does not match required tag <node>"));
}

TEST_F(SceneLoaderTest, CountsNodesWithAnAnimationThatEnds)
{
    struct Case
    {
        const char* xml;
        // Counts nodes, not animations: a looped set beside a finite one changes nothing, and
        // autoplay="0" does not exclude a node. In the nested case the object, the inner node and
        // the patch make 3, while the two nodes that only hold children add none.
        unsigned count;
    } cases[] = {
        {R"(<node><animation src="finite.animset"/><animation src="looped.animset"/></node>)", 1},
        {R"(<node><animation src="looped.animset"/></node>)", 0},
        {R"(<object2d><animation src="finite.animset" autoplay="0"/></object2d>)", 1},
        {R"(<text/>)", 0},
        {R"(<node><children><node><children><object2d><animation src="finite.animset"/></object2d>
            <node><animation src="finite.animset"/></node></children></node></children></node>
            <patch2d><animation src="finite.animset"/></patch2d>)",
         3},
    };
    // Nodes of earlier cases remain below root_, yet the count covers just the current load: the
    // last case gives 3, not a running total of 5.
    for (const Case& c : cases)
        EXPECT_EQ(load(c.xml), c.count) << c.xml;
}

TEST_F(SceneLoaderTest, AnimationStartsWhereAsked)
{
    load(R"(<node name="a"><animation src="finite.animset" start_pos="0.5" autoplay="0"/></node>
            <node name="b"><animation src="finite.animset"/></node>)");
    // findAnimationSet() searches by pointer, so this works only because the manager returns the
    // same set object that the loader got for this path.
    const AnimationSetMan::SetPtr set = AnimationSetMan::instance()->loadAnimationSet("/scratch/finite.animset");
    SceneNode::AnimationEntry* a = root_.findNode(CrcString("a"))->getAnimationController().findAnimationSet(set.get());
    SceneNode::AnimationEntry* b = root_.findNode(CrcString("b"))->getAnimationController().findAnimationSet(set.get());
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->instance->isPlaying());
    // Node a is not playing, so its time stays exactly at start_pos.
    EXPECT_FLOAT_EQ(a->instance->getTime(), 0.5f);
    EXPECT_TRUE(b->instance->isPlaying());
}

TEST_F(SceneLoaderTest, AMissingMandatoryAttributeLeavesTheLoader)
{
    EXPECT_THROW(load(R"(<node name="kept"/><node><animation/></node><node name="never"/>)"),
                 TiXmlExt::AttributeException);
    // Nothing is rolled back when the exception leaves the loader. The unnamed node was attached
    // before its animation was read, so it remains, and "never" is not reached.
    EXPECT_EQ(names(), (std::vector<std::string>{"kept", ""}));
}

TEST_F(SceneLoaderTest, TheFileFormsThrowForAMissingOrBrokenFile)
{
    // The node element is still open when scene is closed, so the file can be read but not parsed.
    scratch_->write("broken.scn", "<scene><node></scene>");
    EXPECT_THROW(Helpers::loadSceneFromXml(scene_, "/scratch/none.scn"), TiXmlExt::Exception);
    EXPECT_TRUE(log().contains("loadSceneFromXml(): could not open file \"/scratch/none.scn\"!"));
    EXPECT_THROW(Helpers::createSceneFromXml("/scratch/broken.scn", "s", RenderTestWorld::window()),
                 TiXmlExt::Exception);
    EXPECT_TRUE(log().contains("createSceneFromXml(): could not parse file \"/scratch/broken.scn\""));
}

TEST_F(SceneLoaderTest, AWrongRootIsReportedAtEveryLevelAndLoaded)
{
    scratch_->write("scenes.scn", R"(<scenes><node name="n"/></scenes>)");
    // One call logs all three messages below: creating a scene goes on to loading it, which goes
    // on to loading the node tree, and each step checks the root tag for itself.
    const std::unique_ptr<Scene2d> created =
        Helpers::createSceneFromXml("/scratch/scenes.scn", "s", RenderTestWorld::window());
    EXPECT_TRUE(created->getWorld().findNode(CrcString("n")));
    EXPECT_TRUE(log().contains("createSceneFromXml(): invalid tag <scenes> for scene root (/scratch/scenes.scn)"));
    EXPECT_TRUE(log().contains("loadSceneFromXml(): invalid tag <scenes> for scene root (/scratch/scenes.scn)"));
    EXPECT_TRUE(log().contains("loadSceneNodeTreeFromXml(): invalid tag <scenes> for scene node tree"));
    // The name comes from the argument, not from the file.
    EXPECT_EQ(created->getName(), "s");
}
}
