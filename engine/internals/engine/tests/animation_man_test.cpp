/*
 * Tests how animation and animation-set files are read, shared, replaced and preloaded. Tests of
 * the managers write files into a virtual folder and compare results by value, by pointer or by
 * messages in the captured log, while the parser tests hand text straight to
 * AnimationMan::loadAnim(). AnimationMan starts before AnimationSetMan and ends after it, as sets
 * use its animations. A test that needs sets calls sets(), which also decides whether a walk on
 * another thread preloads the set files; for preloading, the files must be written before that
 * call.
 */
#include "engine/internals/animation/animation_constant.h"
#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/engine/zoom_value.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/physfs_ext/tests/lying_zip.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using RsTest::VirtualFolder;
using SetPtr = AnimationSetMan::SetPtr;

// Rises from 0 at time 0 to endValue at 2 seconds, so the animation's length is 2.
std::string floatKeysFile(float endValue)
{
    return "<animation type=\"keys\"><keys type=\"float\"><float>"
           "<key time=\"0\">0</key><key time=\"2\">" +
           std::to_string(endValue) + "</key></float></keys></animation>";
}

// The value of an animation after moving a fresh cursor to time.
template <class T>
T valueAt(Animation& animation, float time)
{
    // createCursor() hands over a raw pointer, which this function owns and frees on return.
    std::unique_ptr<AnimationCursor> cursor(animation.createCursor());
    animation.moveCursor(*cursor, time);
    // The cast isn't checked: T must be the value type that the file's type attribute declares.
    return static_cast<AnimationTyped<T>&>(animation).getValue(*cursor);
}

// Parses text without a file behind it. The name stands in for the path the text would have come
// from. Bad text gives null, but a float key without its time throws.
AnimationPtr readAnim(const std::string& text)
{
    return AnimationMan::loadAnim("/anims/test", text.data(), text.size());
}

class AnimationManagersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is shared by the whole process, so messages of an earlier test must go before
        // this one looks for its own.
        LogCapture::instance().clear();
        AnimationMan::initialize();
    }

    void TearDown() override
    {
        // Just the tests that called sets() have a set manager to end. It ends first, since its
        // sets hold animations from AnimationMan.
        if (setsCreated_)
            AnimationSetMan::shutdown();
        AnimationMan::shutdown();
    }

    AnimationSetMan& sets(bool preloading)
    {
        // Set before initialize(), because that call starts the walk when preloading is on.
        AnimationSetMan::setPreloading(preloading);
        AnimationSetMan::initialize();
        setsCreated_ = true;
        return *AnimationSetMan::instance();
    }

    static void waitForPreloading(AnimationSetMan& manager)
    {
        // Polls with no time limit: a walk that doesn't finish leaves the test waiting here.
        while (!manager.isPreloadFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Built before SetUp() and destroyed after TearDown(), so the folder is there for as long as
    // the managers live.
    VirtualFolder files_;
    bool setsCreated_ = false;
};

// The count of expected numbers picks the value type: 1 means float, 2 to 4 a vector and 5 a zoom.
// Another type of five numbers would need its own way to be told apart.
TEST_F(AnimationManagersTest, KeyFilesReadEveryValueType)
{
    // Halfway from 0 to 10 the linear rows expect 5.005, not 5: the factor is (1 + 0.001) / 2 =
    // 0.5005, and the tolerance of 1e-3 tells the two apart. The vector2 key states time 5 yet the
    // length is 0, so that time isn't used. In the cyclic row, time 0.5 lies before the first key,
    // between the last key wrapped round from 2 to 0 with value 10 and the key at 1 with value 0,
    // which gives 5.
    const struct
    {
        std::string keys;
        float time;
        std::vector<float> expected;
        float length;
        const char* what;
    } cases[] = {
        {R"(<keys type="float"><float><key time="0">0</key><key time="2">10</key></float></keys>)",
         1.0f,
         {5.005f},
         2,
         "float, absolute times"},
        {R"(<keys type="float"><float><key relative_time="0">0</key><key relative_time="2">10</key></float></keys>)",
         1.0f,
         {5.005f},
         2,
         "float, relative times"},
        {R"(<keys type="float"><float><key time="2">10</key><key time="0">0</key></float></keys>)",
         1.0f,
         {5.005f},
         2,
         "float, out of order"},
        {R"(<keys type="vector3" interp="const"><vector3><key time="0">1  2   3</key><key time="1">4 5 6</key></vector3></keys>)",
         0.5f,
         {1, 2, 3},
         1,
         "vector3 with runs of spaces, hold"},
        {R"(<keys type="vector2"><vector2><key time="5">1 2</key></vector2></keys>)",
         0.0f,
         {1, 2},
         0,
         "vector2 ignores time"},
        {R"(<keys type="vector4"><vector4><key time="0">1 2 3 4 99</key></vector4></keys>)",
         0.0f,
         {1, 2, 3, 4},
         0,
         "vector4, extra tokens ignored"},
        {R"(<keys type="zoom"><zoom><key time="0">100 50 10 10 2</key></zoom></keys>)",
         0.0f,
         {100, 50, 10, 10, 2},
         0,
         "zoom"},
        {R"(<keys type="float" interp="catmull-rom"><cyclic value="1"/><float><key time="1">0</key><key time="2">10</key></float></keys>)",
         0.5f,
         {5.0f},
         2,
         "cyclic"},
    };
    for (const auto& c : cases)
    {
        AnimationPtr animation = readAnim("<animation type=\"keys\">" + c.keys + "</animation>");
        ASSERT_TRUE(animation) << c.what;
        // The length is the time of the last key, not the span between the keys: the cyclic row
        // has keys at 1 and 2 and a length of 2.
        EXPECT_FLOAT_EQ(animation->getLength(), c.length) << c.what;
        std::vector<float> actual;
        switch (c.expected.size())
        {
        case 1:
            actual = {valueAt<float>(*animation, c.time)};
            break;
        case 2:
        {
            const Vector2 v = valueAt<Vector2>(*animation, c.time);
            actual = {v.x, v.y};
            break;
        }
        case 3:
        {
            const Vector3 v = valueAt<Vector3>(*animation, c.time);
            actual = {v.x, v.y, v.z};
            break;
        }
        case 4:
        {
            const Vector4 v = valueAt<Vector4>(*animation, c.time);
            actual = {v.x, v.y, v.z, v.w};
            break;
        }
        default:
        {
            const ZoomValue v = valueAt<ZoomValue>(*animation, c.time);
            // The same order as in the file: target, pivot, zoom.
            actual = {v.target.x, v.target.y, v.pivot.x, v.pivot.y, v.zoom};
        }
        }
        // A row with an unforeseen count falls into the default case, which yields five numbers.
        // This stops it before the loop reads past expected.
        ASSERT_EQ(actual.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], c.expected[i], 1e-3f) << c.what << " component " << i;
    }
    EXPECT_EQ(
        readAnim(R"(<animation type="keys"><keys type="float"><float><key time="0">0</key></float></keys></animation>)")
            ->getTypeId(),
        unsigned(SAT_KeysFloat));
}

// Each text in the table must give null, and each message listed for it must be in the log. Too
// few tokens or a bad token in a vector or zoom expects two messages, the parser's reason and the
// loader's summary. Rows with an empty list check the null alone.
TEST_F(AnimationManagersTest, BadAnimFilesFailWithTheirMessages)
{
    const struct
    {
        std::string text;
        std::vector<std::string> messages;
        const char* what;
    } cases[] = {
        {R"(<animation type="keys"><keys><float/></keys></animation>)",
         {"loadKeysAnimationFromXml(): type attribute not found!"},
         "keys without type"},
        {R"(<animation type="keys"><keys type="float"/></animation>)",
         {"loadKeysAnimationFromXml(): <float> element not found!"},
         "no values element"},
        {R"(<animation type="keys"><keys type="vector3"><vector3><key time="0">1 2</key></vector3></keys></animation>)",
         {"parseStringValue<Vector3>(): not enough tokens for Vector3!",
          "loadKeysVector3AnimationFromXml() failed - bad value format!"},
         "too few tokens"},
        {R"(<animation type="keys"><keys type="vector2"><vector2><key>1 x</key></vector2></keys></animation>)",
         {"parseStringValue<Vector2>(): wrong float value in one of tokens!",
          "loadKeysVector2AnimationFromXml() failed - bad value format!"},
         "a token that is no number"},
        {R"(<animation type="keys"><keys type="zoom"><zoom><key time="0">1 2 3 4</key></zoom></keys></animation>)",
         {"parseStringValue<ZoomValue>(): not enough tokens for ZoomValue! (5 floats expected)",
          "loadKeysZoomAnimationFromXml() failed - bad value format!"},
         "zoom of four numbers"},
        {R"(<animation type="keys"><keys type="float"><float><key time="0">1x</key></float></keys></animation>)",
         {"loadKeysFloatAnimationFromXml() failed - bad value format!"},
         "a character after a float"},
        // Nothing to evaluate: no keys, or a key without a value.
        {R"(<animation type="keys"><keys type="float"><float/></keys></animation>)",
         {"loadKeysFloatAnimationFromXml() failed - bad value format!"},
         "no keys"},
        {R"(<animation type="keys"><keys type="vector4"><vector4/></keys></animation>)",
         {"loadKeysVector4AnimationFromXml() failed - bad value format!"},
         "no vector4 keys"},
        {R"(<animation type="keys"><keys type="float"><float><key time="0"/></float></keys></animation>)",
         {"(str) failed", "loadKeysFloatAnimationFromXml() failed - bad value format!"},
         "key without text"},
        {R"(<animation type="keys"><keys type="vector3"><vector3><key time="0"/></vector3></keys></animation>)",
         {"loadKeysVector3AnimationFromXml() failed - bad value format!"},
         "vector key without text"},
        {R"(<animation type="const"><const type="float"/></animation>)",
         {"loadConstAnimationFromXml(): <const> element has no text inside!"},
         "const without text"},
        {R"(<animation type="const"><const>1</const></animation>)",
         {"loadConstAnimationFromXml(): type attribute not found!"},
         "const without type"},
        {R"(<animation type="const"><const type="vector3">1 2</const></animation>)",
         {"loadConstAnimationFromXml() failed - bad value format!"},
         "const too short"},
        {R"(<animation type="const"><const type="vector4">1 2 3 4</const></animation>)", {}, "no vector4 constants"},
        {R"(<animation type="loop"><loop/></animation>)", {}, "unknown kind"},
        {R"(<animation type="keys">)", {}, "not XML"},
        {R"(<other/>)", {}, "no animation element"},
    };
    for (const auto& c : cases)
    {
        // Cleared for each row, so that a message from an earlier row can't satisfy this one.
        LogCapture::instance().clear();
        EXPECT_FALSE(readAnim(c.text)) << c.what;
        for (const std::string& message : c.messages)
            EXPECT_TRUE(LogCapture::instance().contains(message)) << c.what << ": " << message;
    }
    // A key without its time raises the reader's exception for the set reader to catch.
    EXPECT_THROW(
        readAnim(R"(<animation type="keys"><keys type="float"><float><key>1</key></float></keys></animation>)"),
        TiXmlExt::AttributeException);

    LogCapture::instance().clear();
    // Interpolator names are matched with their case, so "Linear" is unknown. That is not an error
    // for the file: the animation loads and the log tells which interpolator was taken.
    AnimationPtr fallback = readAnim(
        R"(<animation type="keys"><keys type="float" interp="Linear"><float><key time="0">0</key><key time="1">10</key></float></keys></animation>)");
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(LogCapture::instance().contains("Unrecognized animation interpolator type: \"Linear\"; using linear"));
    // The linear value, 10 * (0.5 + 0.001) / 1 = 5.01, shows that the fallback does interpolate
    // and doesn't hold the first key.
    EXPECT_NEAR(valueAt<float>(*fallback, 0.5f), 5.01f, 1e-3f);
}

TEST_F(AnimationManagersTest, AnimationManagerSharesLoadsAndGivesNullForFailures)
{
    files_.write("/anims/rise.anim", floatKeysFile(10));
    files_.write("/anims/broken.anim", "<animation type=\"keys\"><keys type=\"float\"><float/></keys></animation>");
    AnimationMan& animations = *AnimationMan::instance();
    // Neither letter case nor extension counts in a name: /Anims/Rise.xml leads to the file
    // rise.anim, and the next lookup under /anims/rise must give the same object, not an equal
    // one.
    const AnimationPtr rise = animations.loadResource("/Anims/Rise.xml");
    ASSERT_TRUE(rise);
    EXPECT_EQ(animations.loadResource("/anims/rise"), rise);
    // A file that exists but holds no keys and a file that doesn't exist look the same to the
    // caller: null, with the reason in the log.
    EXPECT_FALSE(animations.loadResource("/anims/broken"));
    EXPECT_FALSE(animations.loadResource("/anims/missing"));
    EXPECT_TRUE(LogCapture::instance().contains("AnimationMan: resource \"/anims/missing\" load failed"));

    // A failed reload keeps what holders have.
    files_.write("/anims/rise.anim", "damaged");
    animations.resourceChanged("/anims/rise.anim");
    // The new text isn't XML, so the reload fails. The same pointer as before shows that the old
    // animation was neither replaced nor dropped.
    EXPECT_EQ(animations.loadResource("/anims/rise"), rise);
}

TEST_F(AnimationManagersTest, SetFilesWithMembersFromFilesAndInline)
{
    files_.write("/anims/rise.anim", floatKeysFile(10));
    files_.write(
        "/anims/slide.anim",
        R"(<animation type="keys"><keys type="vector3"><vector3><key time="0">0 0 0</key><key time="1">10 0 0</key></vector3></keys></animation>)");
    // Five members, of which four remain: the applier keyword Position differs in case from
    // position and is dropped, which moves tex_coords to index 3. The first two come from files,
    // by an absolute path and by one relative to /sets; the last two are written inline, one
    // constant and one with keys.
    files_.write("/sets/walk.animset", R"(<animation_set looped="1">
        <animation applier="position" priority="0" weight="1" start="0" looped="0" src="/anims/slide.anim"/>
        <animation applier="alpha3d" priority="2" weight="0.5" start="1" looped="1" src="../anims/rise"/>
        <animation applier="Position" priority="0" weight="1" start="0" looped="0" src="/anims/slide.anim"/>
        <animation applier="camera_fov" priority="0" weight="1" start="0" looped="0" type="const"><const type="float">45</const></animation>
        <animation applier="tex_coords" priority="0" weight="1" start="0" looped="0" type="keys">
          <keys type="vector4"><vector4><key time="0">0 0 1 1</key></vector4></keys></animation>
      </animation_set>)");
    // No preloading, so it is the load below that reads the file.
    AnimationSetMan& manager = sets(false);
    const SetPtr walk = manager.loadAnimationSet("/sets/walk");
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->getName(), CrcString("/sets/walk"));
    EXPECT_TRUE(walk->isLooped());
    ASSERT_EQ(walk->getNumAnimations(), 4u) << "the keyword in other letter case is left out";
    EXPECT_EQ(walk->getAnimationApplier(0), &SceneNodePositionAnimationApplier::instance());
    // The same pointer as the animation manager gives, so the set shares the animation and doesn't
    // hold a copy.
    EXPECT_EQ(walk->getAnimation(1), AnimationMan::instance()->loadResource("/anims/rise").get());
    EXPECT_EQ(walk->getAnimationPriority(1), 2u);
    EXPECT_FLOAT_EQ(walk->getAnimationWeight(1), 0.5f);
    EXPECT_TRUE(walk->isAnimationLooped(1));
    // Member 1 starts at 1 second and lasts 2, so it ends at 3, later than member 0, which ends at
    // 1.
    EXPECT_FLOAT_EQ(walk->getLength(), 3.0f);
    EXPECT_EQ(walk->getAnimationApplier(3), &SceneNodeTexCoordsAnimationApplier::instance());
    // Finds the set loaded above, again without regard to case or extension. A name with no set
    // behind it gives null here, not the default set.
    EXPECT_EQ(manager.findAnimationSet("/Sets/Walk.animset"), walk);
    EXPECT_FALSE(manager.findAnimationSet("/sets/other"));
}

// The caller of loadAnimationSet() gets a usable set even for a damaged file: the one named
// default. The log must hold both the cause and a line naming the file that was replaced.
TEST_F(AnimationManagersTest, DamagedSetFilesGiveTheDefaultSet)
{
    // The messages are parts of log lines. A missing attribute is looked for by its bare name,
    // hence the short entries looped and time.
    const struct
    {
        const char* text;
        const char* message;
        const char* what;
    } cases[] = {
        {R"(<animation_set><animation applier="position" priority="0" weight="1" start="0" src="/a.anim"/></animation_set>)",
         "looped", "member without looped"},
        {R"(<animation_set><animation applier="position" priority="0" weight="1" start="0" looped="0" src="/missing.anim"/></animation_set>)",
         "AnimationSetMan::loadAnimationSetXml(): failed to load one of the animations in set!", "missing member"},
        {R"(<animation_set><animation applier="position" priority="0" weight="1" start="0" looped="0" type="keys"><keys type="vector3"><vector3><key>1 2 3</key></vector3></keys></animation></animation_set>)",
         "time", "inline key without time"},
        {R"(<animation_set><animation applier="alpha" priority="0" weight="1" start="0" looped="0" type="curve"/></animation_set>)",
         "failed to load one of the animations", "unknown inline type"},
        {R"(<replacement src="rules.xml"/><animation_set/>)", "<replacements> element not found",
         "rules without replacements"},
        {R"(<animation_set>)", "load failed", "not XML"},
    };
    // Valid XML but without a replacements element, for the row whose set file refers to
    // rules.xml.
    files_.write("/sets/rules.xml", "<other/>");
    AnimationSetMan& manager = sets(false);
    int serial = 0;
    for (const auto& c : cases)
    {
        LogCapture::instance().clear();
        // A new name for each row, so that a set remembered under an earlier name can't be handed
        // out again.
        const std::string name = "/sets/bad" + std::to_string(serial++);
        files_.write(name + ".animset", c.text);
        const SetPtr set = manager.loadAnimationSet(name);
        ASSERT_TRUE(set) << c.what;
        EXPECT_EQ(set->getName(), CrcString("default")) << c.what;
        EXPECT_TRUE(LogCapture::instance().contains(c.message)) << c.what;
        EXPECT_TRUE(LogCapture::instance().contains("resource \"" + name + "\" load failed. Replacing with default"))
            << c.what;
    }

    // A file without an animation_set element isn't treated as damaged: the set keeps its own name
    // and has length 0.
    files_.write("/sets/empty.animset", "<nothing/>");
    const SetPtr empty = manager.loadAnimationSet("/sets/empty");
    EXPECT_EQ(empty->getName(), CrcString("/sets/empty")) << "no animation_set: an empty, valid set";
    EXPECT_EQ(empty->getLength(), 0.0f);
}

// The rules change the text before its attributes are read. The kind= rule shows this: it renames
// an attribute, and without it the members would have no applier. The rules file is named relative
// to the set's own folder.
TEST_F(AnimationManagersTest, ReplacementRulesRewriteTheRawText)
{
    // Float keys in spite of the file's name, as the alpha3d applier takes a single number.
    files_.write("/anims/slide.anim", floatKeysFile(10));
    files_.write("/sets/rules.xml", R"(<replacements>
        <replace src="SLIDE" dest="slide"/>
        <replace src="kind=" dest="applier="/>
      </replacements>)");
    files_.write("/sets/hop.animset", R"(<replacement src="rules.xml"/><animation_set>
        <animation kind="alpha3d" priority="0" weight="1" start="0" looped="0" src="/anims/SLIDE.anim"/>
        <animation kind="alpha3d" priority="1" weight="1" start="0" looped="0" src="/anims/SLIDE"/>
      </animation_set>)");
    AnimationSetMan& manager = sets(false);
    const SetPtr hop = manager.loadAnimationSet("/sets/hop");
    // The set's own name shows that the default set wasn't put in its place.
    EXPECT_EQ(hop->getName(), CrcString("/sets/hop"));
    EXPECT_EQ(hop->getNumAnimations(), 2u);
}

// The sets are looked up with findAnimationSet() and not loaded, so it is the walk that must have
// brought them in, from nested folders too. The extension is compared with its case, although set
// names are not, so run.ANIMSET stays out.
TEST_F(AnimationManagersTest, PreloadingFindsEverySetFileWithTheExactExtension)
{
    files_.write("/anims/slide.anim", floatKeysFile(10));
    const std::string set =
        R"(<animation_set><animation applier="alpha3d" priority="0" weight="1" start="0" looped="0" src="/anims/slide"/></animation_set>)";
    files_.write("/a/b/walk.animset", set);
    files_.write("/c/run.ANIMSET", set);
    files_.write("/d/jump.animset", set);
    AnimationSetMan& manager = sets(true);
    // The walk runs beside the test; a lookup before its end could miss a set that is still to be
    // loaded.
    waitForPreloading(manager);
    EXPECT_TRUE(LogCapture::instance().contains("--- ALL ANIMATIONS ARE LOADED ---"));
    EXPECT_TRUE(manager.findAnimationSet("/a/b/walk"));
    EXPECT_TRUE(manager.findAnimationSet("/d/jump"));
    EXPECT_FALSE(manager.findAnimationSet("/c/run"));
}

// PhysicsFS lists a member named "sets//walk.animset" as an empty name in
// "sets" that leads back to "sets": the walk went round until its stack ran out.
TEST_F(AnimationManagersTest, PreloadingEndsOverAnArchiveMemberNamedWithADoubleSlash)
{
    files_.write("/anims/slide.anim", floatKeysFile(10));
    const std::string set =
        R"(<animation_set><animation applier="alpha3d" priority="0" weight="1" start="0" looped="0" src="/anims/slide"/></animation_set>)";
    files_.mountArchive("/resources.pak", lyingZip("sets//walk.animset", set, std::uint32_t(set.size())));
    files_.write("/d/jump.animset", set);
    AnimationSetMan& manager = sets(true);
    waitForPreloading(manager);
    EXPECT_TRUE(LogCapture::instance().contains("--- ALL ANIMATIONS ARE LOADED ---"));
    // A set in an ordinary folder shows that the walk got past the archive. What became of the
    // archive's own set isn't checked.
    EXPECT_TRUE(manager.findAnimationSet("/d/jump"));
}

// The walk and the main thread load, look up, reload and play sets that share
// their member animations. Run under ThreadSanitizer.
TEST_F(AnimationManagersTest, PreloadingRacesMainThreadLoadsLookupsAndReloads)
{
    constexpr int kSets = 60;
    for (int a = 0; a < 4; ++a)
        files_.write("/anims/a" + std::to_string(a) + ".anim", floatKeysFile(float(a)));
    // The sets are spread over seven folders, s0 to s6. Each names all four animations but begins
    // at a different one: set 5 lists a1, a2, a3, a0. Sets read at the same time thus ask for the
    // same animations in differing order.
    for (int i = 0; i < kSets; ++i)
    {
        std::string text = "<animation_set>";
        for (int a = 0; a < 4; ++a)
            text += R"(<animation applier="alpha3d" priority=")" + std::to_string(a) +
                    R"(" weight="1" start="0" looped="1" src="/anims/a)" + std::to_string((i + a) % 4) + R"("/>)";
        text += "</animation_set>";
        files_.write("/sets/s" + std::to_string(i % 7) + "/set" + std::to_string(i) + ".animset", text);
    }
    // The walk starts here, so all files are written by now, and the loop below runs beside it.
    AnimationSetMan& manager = sets(true);
    Scene scene("race");
    SceneNode* node = scene.createNode("node");
    scene.getWorld().attachChild(*node);
    for (int i = kSets - 1; i >= 0; --i)
    {
        const std::string name = "/sets/s" + std::to_string(i % 7) + "/set" + std::to_string(i);
        // Odd sets are loaded and even ones looked up. A lookup may come before the walk has read
        // the set, so null is no failure here and the round is skipped.
        const SetPtr set = (i % 2) ? manager.loadAnimationSet(name) : manager.findAnimationSet(name);
        if (!set)
            continue;
        // Playing the set makes the scene's update use the shared animations while the walk may
        // still be loading sets that name them.
        node->getAnimationController().addAnimationSet(set->createInst(*node, nullptr), 1.0f);
        node->playAnimationSetRecursive(set->getName(), true);
        scene.update(0.01f);
        // Multiples of 10 are even, so this is reached just when the lookup found the set. A set
        // that is being played is reloaded, then one shared animation, and another is asked for.
        if (i % 10 == 0)
        {
            manager.resourceChanged(name + ".animset");
            AnimationMan::instance()->resourceChanged("/anims/a1.anim");
            AnimationMan::instance()->loadResource("/anims/a2");
        }
    }
    waitForPreloading(manager);
    // With the walk finished, each set must be found with its four members, whichever thread
    // loaded it and whether or not it was reloaded.
    for (int i = 0; i < kSets; ++i)
    {
        const SetPtr set = manager.findAnimationSet("/sets/s" + std::to_string(i % 7) + "/set" + std::to_string(i));
        ASSERT_TRUE(set) << i;
        EXPECT_EQ(set->getNumAnimations(), 4u) << i;
    }
    // Takes the set instances off the node while the managers still exist; TearDown() ends those
    // after the scene is gone.
    node->removeAnimationSetsRecursive();
}
} // namespace
