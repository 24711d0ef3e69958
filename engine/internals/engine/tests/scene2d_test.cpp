/*
 * Checks two-dimensional scenes by what they draw and by what is found under a point. The sprite
 * helper puts textured quads into a scene, scene.update gives them their size, and then a test
 * either draws a frame and reads its pixels or calls pickObject2dAt. The update has to come first,
 * since an object has no width before it. Scenes that are drawn are built on the shared test
 * window, while most of the others have a fixed size and need no frame. The remaining tests follow
 * size, pivot, visibility, the dirty flag and copies through the object's own getters.
 */
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace
{
using namespace DrawingTest;

// Texels are written as 0xAARRGGBB, with alpha in the top byte: 0x00FFFFFF is white but fully
// transparent, 0x80FFFFFF is white at 128/255.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// The textures differ only in their alpha pattern and shape, so an expected pixel follows from a
// sprite's position, colour and opacity alone.
class Scene2dTest : public ::testing::Test
{
protected:
    Scene2dTest()
    {
        LogCapture::instance().clear();
        solid_ = RenderTestWorld::makeTexture("test/solid", 64, 64, [](uint32_t, uint32_t) { return kOpaqueWhite; });
        // Opaque on the left half, fully transparent on the right.
        halfClear_ = RenderTestWorld::makeTexture(
            "test/half_clear", 64, 64, [](uint32_t x, uint32_t) { return x < 32 ? kOpaqueWhite : 0x00FFFFFFu; });
        // White at half alpha everywhere.
        translucent_ =
            RenderTestWorld::makeTexture("test/translucent", 64, 64, [](uint32_t, uint32_t) { return 0x80FFFFFFu; });
        // Half as high as it is wide, so a width taken for a height, or a size kept from a square
        // texture, shows up.
        wide_ = RenderTestWorld::makeTexture("test/wide", 64, 32, [](uint32_t, uint32_t) { return kOpaqueWhite; });
    }

    // Attaches the new object below the given parent, or below the world when there is none. The
    // order of calls matters: at equal depth the object attached later lies on top. With the pivot
    // left at zero, x and y are the top left corner, so a 64 by 64 sprite at 100 covers 100 to
    // 164. The size itself is not known until the next scene.update.
    SceneObject2d& sprite(Scene2d& scene, const char* name, Texture& texture, float x, float y, float z = 0.0f,
                          SceneNode* parent = nullptr)
    {
        SceneObject2d* object = scene.createObject2d(name);
        (parent ? *parent : scene.getWorld()).attachChild(*object);
        // Makes a new instance for each sprite, so two sprites of the same texture still have
        // separate instances.
        object->setTexture(texture.createInst().get());
        object->setPosition({x, y, z});
        return *object;
    }

    boost::intrusive_ptr<Texture> solid_;
    boost::intrusive_ptr<Texture> halfClear_;
    boost::intrusive_ptr<Texture> translucent_;
    boost::intrusive_ptr<Texture> wide_;
};

TEST_F(Scene2dTest, OverlappingSpritesAreDrawnWithColourAlphaAndOpacity)
{
    Scene2d scene("sprites", RenderTestWorld::window());
    SceneObject2d& red = sprite(scene, "red", *solid_, 100, 100);
    red.setColor(0xFFFF0000u);
    // Later in the tree at equal depth: drawn over the red one, only its
    // opaque left half shows, at half opacity.
    SceneObject2d& blue = sprite(scene, "blue", *halfClear_, 120, 116);
    blue.setColor(0xFF0000FFu);
    // Texel alpha, colour alpha and this base opacity multiply: 1 times 1 times 0.5 on the left
    // half, and 0 on the right half.
    blue.setAlphaBase(0.5f);
    // Half-alpha texels tinted green.
    SceneObject2d& green = sprite(scene, "green", *translucent_, 300, 100);
    green.setColor(0xFF00FF00u);
    // Colour alpha and the animated factor multiply: a quarter of white.
    SceneObject2d& faint = sprite(scene, "faint", *solid_, 400, 100);
    // 0x80 is 128/255, about 0.502; times the factor of 0.5 set further down it gives about 0.251,
    // the quarter expected below.
    faint.setColor(0x80FFFFFFu);
    // Nearer (smaller z) wins although it comes first in the tree.
    SceneObject2d& yellow = sprite(scene, "yellow", *solid_, 500, 100, -1.0f);
    yellow.setColor(0xFFFFFF00u);
    SceneObject2d& cyan = sprite(scene, "cyan", *solid_, 532, 132, 0.0f);
    cyan.setColor(0xFF00FFFFu);
    // Hidden and fully faded objects draw nothing.
    sprite(scene, "hidden", *solid_, 700, 100).setVisible(false);
    sprite(scene, "faded", *solid_, 800, 100).setAlphaBase(0.0f);
    SceneNode* disabled = scene.createNode("disabled");
    scene.getWorld().attachChild(*disabled);
    // Attached while its parent is still enabled, so that the update sizes it like the others. Its
    // absence from the frame is then due to the disabled parent and not to a quad of no size.
    sprite(scene, "under_disabled", *solid_, 900, 100, 0.0f, disabled);

    scene.update(0.0f);
    // Sized and ready, but no longer collected once its ancestor is disabled.
    disabled->setEnabled(false);
    // The factor is a per-frame value, written after the update as an
    // animation would; it reaches the vertex colours before drawing.
    faint.setAlphaAddition(0.5f);
    // Drawn without another scene.update, so the changes made just above have to take effect while
    // the frame is prepared.
    const std::shared_ptr<SceneCaptureStage> frame = drawFrame(scene);
    // Red covers 100 to 164 both ways; blue covers x 120 to 184 and y 116 to 180, and is opaque up
    // to x 152. So (135, 140) mixes both, (158, 140) shows red through the clear half, and (130,
    // 172) lies below red, leaving half blue over black. Yellow spans 500 to 564 and cyan 532 to
    // 596, so (550, 150) lies in both and (590, 180) in cyan alone.
    const struct
    {
        uint32_t x;
        uint32_t y;
        uint32_t expected;
        const char* what;
    } samples[] = {
        {110, 110, 0xFF0000u, "red alone"},
        {135, 140, 0x800080u, "blue at half opacity over red"},
        {130, 172, 0x000080u, "blue at half opacity over the background"},
        {158, 140, 0xFF0000u, "red through blue's transparent half"},
        {175, 170, 0x000000u, "blue's transparent half over nothing"},
        {320, 130, blendOverBlack(0x00FF00u, 128.0f / 255.0f), "green half-alpha texels"},
        {420, 130, blendOverBlack(0xFFFFFFu, 0.25f), "colour alpha times opacity factor"},
        {550, 150, 0xFFFF00u, "nearer yellow over cyan"},
        {590, 180, 0x00FFFFu, "cyan alone"},
        {720, 130, 0x000000u, "hidden"},
        {820, 130, 0x000000u, "faded"},
        {920, 130, 0x000000u, "below a disabled node"},
        {50, 50, 0x000000u, "background"},
    };
    for (const auto& s : samples)
        EXPECT_TRUE(closeRgb(frame->rgbAt(s.x, s.y), s.expected))
            << s.what << ": got " << std::hex << frame->rgbAt(s.x, s.y) << ", expected " << s.expected;
}

TEST_F(Scene2dTest, PickingReturnsTopmostAndMissesThroughTransparentTexels)
{
    // Nothing is drawn here, so a fixed size will do. Red and blue stand where the drawing test
    // has them, and picking must agree with what is seen there.
    Scene2d scene("pick", 1024, 768);
    SceneObject2d& red = sprite(scene, "red", *solid_, 100, 100);
    SceneObject2d& blue = sprite(scene, "blue", *halfClear_, 120, 116);
    SceneObject2d& yellow = sprite(scene, "yellow", *solid_, 500, 100, -1.0f);
    // Yellow comes earlier in the tree, but its z of -1 is smaller than 5, so it is the one picked
    // where the two overlap.
    sprite(scene, "cyan", *solid_, 532, 132, 5.0f);
    SceneObject2d& hiddenParent = sprite(scene, "hidden_parent", *solid_, 300, 300);
    SceneNode* middle = scene.createNode("middle");
    hiddenParent.attachChild(*middle);
    // Its position is relative: 300 from the hidden parent, 0 from middle and 10 of its own put it
    // at 310 to 374. So (320, 320) hits it, while (305, 305) lies in the hidden parent alone.
    SceneObject2d& grandchild = sprite(scene, "grandchild", *solid_, 10, 10, 0.0f, middle);
    hiddenParent.setVisible(false);
    // Hiding an object disables its direct children, so middle has to be enabled again afterwards;
    // done before the hiding, this would be undone.
    middle->setEnabled(true);
    scene.update(0.0f);

    const struct
    {
        unsigned x;
        unsigned y;
        SceneObject2d* expected;
        const char* what;
    } cases[] = {
        {110, 110, &red, "single object"},
        {135, 140, &blue, "equal depth: the later one"},
        {158, 140, &red, "through a transparent texel to the one below"},
        {175, 170, nullptr, "transparent texel over nothing"},
        {550, 150, &yellow, "smallest z"},
        {320, 320, &grandchild, "hidden parent, visible grandchild"},
        {305, 305, nullptr, "hidden parent alone"},
        {100, 120, nullptr, "left border of the quad"},
        {20, 20, nullptr, "empty space"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scene.pickObject2dAt(c.x, c.y), c.expected) << c.what;
}

TEST_F(Scene2dTest, AdjacentQuadsShareABorderThatHitsNeither)
{
    Scene2d scene("border", 1024, 768);
    sprite(scene, "left", *solid_, 0, 0);
    sprite(scene, "right", *solid_, 64, 0);
    scene.update(0.0f);
    // The left quad ends at 64 and the right one begins there. A point on a border counts as
    // outside, so neither is hit; 63 is still inside the left one.
    EXPECT_EQ(scene.pickObject2dAt(64, 10), nullptr);
    EXPECT_NE(scene.pickObject2dAt(63, 10), nullptr);
}

TEST_F(Scene2dTest, WindowSceneFollowsTheWindowAndFixedSceneKeepsItsSize)
{
    Scene2d followed("followed", RenderTestWorld::window());
    Scene2d fixed("fixed", 640, 480);
    EXPECT_EQ(followed.getWidth(), RenderTestWorld::window().getLogicalWidth());
    EXPECT_EQ(followed.getHeight(), RenderTestWorld::window().getLogicalHeight());
    EXPECT_EQ(fixed.getWidth(), 640u);
    // The camera stands over the middle of the scene: 640 / 2 = 320 and 480 / 2 = 240.
    EXPECT_EQ(fixed.getOrthoCamera()->getPosition(), (Vector3{320.0f, 240.0f, -499.5f}));
}

TEST_F(Scene2dTest, SizeFollowsTheTextureAtTheNextRefresh)
{
    Scene2d scene("size", 1024, 768);
    SceneObject2d* object = scene.createObject2d("object");
    scene.getWorld().attachChild(*object);
    scene.update(0.0f);
    // Without a texture the object has no extent, so even the point at its own position finds
    // nothing.
    EXPECT_EQ(object->getWidth(), 0.0f);
    EXPECT_EQ(scene.pickObject2dAt(0, 0), nullptr);

    object->setTexture(wide_->createInst().get());
    // Setting a texture does not resize the object by itself; the size changes at the next
    // scene.update, or when refresh is called on the object.
    EXPECT_EQ(object->getWidth(), 0.0f);
    scene.update(0.0f);
    EXPECT_EQ(object->getWidth(), 64.0f);
    EXPECT_EQ(object->getHeight(), 32.0f);

    object->setTexCoords(0.0f, 0.0f, 0.5f, 1.0f);
    // Half of the 64 texels across gives a width of 32, and the full range down keeps the height
    // at 32. Here refresh alone is enough, without updating the scene.
    object->refresh();
    EXPECT_EQ(object->getWidth(), 32.0f);
    EXPECT_EQ(object->getHeight(), 32.0f);

    // A fixed width stays; the height keeps following the picture.
    object->setWidth(100.0f);
    object->setTexCoords(0.0f, 0.0f, 1.0f, 1.0f);
    object->setTexture(solid_->createInst().get());
    object->refresh();
    EXPECT_EQ(object->getWidth(), 100.0f);
    EXPECT_EQ(object->getHeight(), 64.0f);

    // The quad's vertices span the size, less the pivot and the texel offset.
    const Vector2 offset = RenderTestWorld::renderSystem().getTexelOffset();
    object->setPivot({10.0f, 20.0f});
    // Called by hand because no frame is drawn; the vertex positions are read straight after it.
    object->updateBeforeRender();
    const MeshVertexData& vd = object->getMesh()->getVertexData();
    // Vertex 0 is the corner at the origin, moved by the pivot to -10, -20. Vertex 3 is the
    // opposite corner: 100 - 10 = 90 and 64 - 20 = 44.
    EXPECT_EQ(vd.getPositions()[0], (Vector3{-10.0f - offset.x, -20.0f - offset.y, 0.0f}));
    EXPECT_EQ(vd.getPositions()[3], (Vector3{90.0f - offset.x, 44.0f - offset.y, 0.0f}));
}

TEST_F(Scene2dTest, CenterPivotWaitsForTheTextureAndMovesThePosition)
{
    // The odd size shows the rounding: half of 101 by 51 is 50.5 by 25.5, and the pivot is
    // expected at the whole numbers below, 50 and 25.
    auto odd = RenderTestWorld::makeTexture("test/odd", 101, 51, [](uint32_t, uint32_t) { return kOpaqueWhite; });
    Scene2d scene("pivot", 1024, 768);
    SceneObject2d* object = scene.createObject2d("object");
    scene.getWorld().attachChild(*object);
    object->setPosition({10.0f, 10.0f, 0.0f});
    object->centerPivot(true);
    EXPECT_EQ(object->getPivot(), (Vector2{0.0f, 0.0f})); // no picture yet: waits

    object->setTexture(odd->createInst().get());
    scene.update(0.0f);
    EXPECT_EQ(object->getPivot(), (Vector2{50.0f, 25.0f}));
    // The position moves by the pivot, 10 + 50 and 10 + 25, so the picture stays where it was
    // while its anchor goes to the centre.
    EXPECT_EQ(object->getPosition(), (Vector3{60.0f, 35.0f, 0.0f}));
}

// A picture loading from a file, 40 x 30 once loaded; until then its
// instances show the manager's default picture, of another size.
class LoadingPicture
{
public:
    // Writes the picture to a temporary folder, mounts that folder and asks for the texture with
    // asynchronous loading on. The name must differ from one object to the next within a test run,
    // or a texture already known to the manager could be handed back.
    explicit LoadingPicture(const std::string& name)
    {
        std::ofstream file(folder_ / (name + ".tga"), std::ios::binary);
        const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 30, 0, 32, 0x28};
        file.write(reinterpret_cast<const char*>(header), sizeof(header));
        const std::vector<char> opaqueWhite(std::size_t(40) * 30 * 4, char(0xFF));
        file.write(opaqueWhite.data(), std::streamsize(opaqueWhite.size()));
        // Closed before the load is requested, so that the loader finds the complete file on disk.
        file.close();
        PHYSFS_mount(folder_.path().c_str(), "/loading", 1);
        TextureMan::instance()->setAsyncLoading(true);
        texture_ = TextureMan::instance()->loadResource("/loading/" + name);
        // The switch belongs to the shared manager. It goes back off at once, so that textures
        // requested later do not load in the background as well.
        TextureMan::instance()->setAsyncLoading(false);
    }

    // Gives up the texture before its folder is unmounted. The folder itself outlives this body,
    // since members are destroyed after it.
    ~LoadingPicture()
    {
        texture_.reset();
        PHYSFS_unmount(folder_.path().c_str());
    }

    Texture& texture() { return *texture_; }

    // Runs frames until the loader threads and the main thread are done.
    bool waitUntilLoaded(Scene2d& scene)
    {
        // Waits for at most 500 sleeps of 10 ms, about five seconds, so a picture that does not
        // arrive ends in a false result instead of a hang.
        for (int frame = 0; frame < 500 && !texture_->isLoaded(); ++frame)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            RenderTestWorld::renderSystem().update(0.0f);
        }
        // The object takes its size from the picture at a scene update, so one is needed after
        // loading before the pivot can be checked.
        scene.update(0.0f);
        return texture_->isLoaded();
    }

private:
    TemporaryFolder folder_;
    boost::intrusive_ptr<Texture> texture_;
};

// With one dimension fixed the other still follows the picture, so the
// centre waits for the picture, not for the default shown while it loads.
TEST_F(Scene2dTest, CenterPivotWaitsForALoadingPictureWhateverDimensionFollowsIt)
{
    // The loaded picture is 40 by 30. With the width fixed at 100 the centre is 100 / 2 = 50 and
    // 30 / 2 = 15; with the height fixed it is 40 / 2 = 20 and 100 / 2 = 50.
    const struct
    {
        bool widthFixed;
        Vector2 pivot;
        const char* name;
    } cases[] = {{true, {50.0f, 15.0f}, "width_fixed"}, {false, {20.0f, 50.0f}, "height_fixed"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadingPicture picture(c.name);
        Scene2d scene("loading", 1024, 768);
        SceneObject2d* object = scene.createObject2d("object");
        scene.getWorld().attachChild(*object);
        object->setTexture(picture.texture().createInst().get());
        if (c.widthFixed)
            object->setWidth(100.0f);
        else
            object->setHeight(100.0f);
        object->centerPivot(true);
        scene.update(0.0f);
        // Guards the test itself: were the picture ready by now, the check for a waiting pivot
        // would make no sense.
        ASSERT_FALSE(picture.texture().isLoaded()) << "the picture loaded at once";
        EXPECT_EQ(object->getPivot(), (Vector2{0.0f, 0.0f}));

        ASSERT_TRUE(picture.waitUntilLoaded(scene));
        EXPECT_EQ(object->getPivot(), c.pivot);
        // The object started at the origin, so its position after centring equals the pivot.
        EXPECT_EQ(object->getPosition(), (Vector3{c.pivot.x, c.pivot.y, 0.0f}));
    }
}

// Sprites keep their place in the shared vertex storage through a device
// reset: after it each draws its own quad again.
TEST_F(Scene2dTest, SpritesDrawTheSameAfterADeviceReset)
{
    Scene2d scene("reset", RenderTestWorld::window());
    SceneObject2d& red = sprite(scene, "red", *solid_, 100, 100);
    red.setColor(0xFFFF0000u);
    SceneObject2d& green = sprite(scene, "green", *wide_, 300, 200);
    green.setColor(0xFF00FF00u);
    scene.update(0.0f);
    // Looks at the corners of both quads. Red ends at 163, so 164 is background; green is 64 by 32
    // from (300, 200), so (363, 231) is its last pixel and row 232 is empty. A sprite drawn with
    // the other's vertices would fail here by place or size.
    const auto check = [](const SceneCaptureStage& frame) {
        EXPECT_EQ(frame.rgbAt(100, 100), 0xFF0000u);
        EXPECT_EQ(frame.rgbAt(163, 163), 0xFF0000u);
        EXPECT_EQ(frame.rgbAt(164, 164), 0u);
        EXPECT_EQ(frame.rgbAt(363, 231), 0x00FF00u);
        EXPECT_EQ(frame.rgbAt(363, 232), 0u);
    };
    check(*drawFrame(scene));

    RenderTestWorld::device().simulateDeviceLoss(1);
    // The loss is worked off over frames of the render system. The assertion after the loop makes
    // sure that the device is back before anything is drawn again.
    for (int frame = 0; frame < 3; ++frame)
        RenderTestWorld::renderSystem().update(0.0f);
    ASSERT_FALSE(RenderTestWorld::window().isDeviceLost());
    scene.update(0.0f);
    check(*drawFrame(scene));
}

// A scene drawn at an opacity multiplies each object's own; drawn again at
// full opacity it shows as before.
TEST_F(Scene2dTest, ASceneDrawnAtAnOpacityScalesEveryObjectsOwn)
{
    Scene2d scene("opacity", RenderTestWorld::window());
    sprite(scene, "white", *solid_, 100, 100);
    sprite(scene, "half", *solid_, 300, 100).setAlphaBase(0.5f);
    scene.update(0.0f);
    // The 0.5 of the second sprite times a scene opacity of 0.5 gives 0.25. An opacity of 2 must
    // act as 1: it is limited before the multiplication, since 2 times 0.5 would otherwise turn
    // the half sprite fully white. The full opacity after the half one shows that nothing is left
    // over from the frame before.
    const struct
    {
        float opacity;
        std::uint32_t white;
        std::uint32_t half;
    } cases[] = {
        {0.5f, blendOverBlack(0xFFFFFFu, 0.5f), blendOverBlack(0xFFFFFFu, 0.25f)},
        {1.0f, 0xFFFFFFu, blendOverBlack(0xFFFFFFu, 0.5f)},
        {0.0f, 0u, 0u},
        {2.0f, 0xFFFFFFu, blendOverBlack(0xFFFFFFu, 0.5f)},
    };
    for (const auto& c : cases)
    {
        auto frame = std::make_shared<SceneCaptureStage>(scene, c.opacity);
        drawFrameWith(frame);
        EXPECT_TRUE(closeRgb(frame->rgbAt(130, 130), c.white))
            << c.opacity << ": " << std::hex << frame->rgbAt(130, 130);
        EXPECT_TRUE(closeRgb(frame->rgbAt(330, 130), c.half))
            << c.opacity << ": " << std::hex << frame->rgbAt(330, 130);
    }
    EXPECT_EQ(scene.getDrawOpacity(), 1.0f) << "only while drawing";
}

TEST_F(Scene2dTest, PickabilityFollowsVisibilityUnlessOverridden)
{
    Scene2d scene("pickable", 1024, 768);
    SceneObject2d& object = sprite(scene, "object", *solid_, 0, 0);
    scene.update(0.0f);
    // Without an override the hit follows visibility. With one, its value decides: a hidden object
    // can be hit, and a visible one can be passed over.
    const struct
    {
        bool visible;
        std::optional<bool> override;
        bool hit;
    } cases[] = {
        {true, std::nullopt, true},
        {false, std::nullopt, false},
        {false, true, true},
        {true, false, false},
    };
    for (const auto& c : cases)
    {
        object.setVisible(c.visible);
        object.setPickableOverride(c.override);
        EXPECT_EQ(object.hitTest(10.0f, 10.0f), c.hit) << c.visible << " " << c.override.value_or(-1);
    }
}

TEST_F(Scene2dTest, HidingDisablesDirectChildrenOnly)
{
    Scene2d scene("visible", 1024, 768);
    SceneObject2d& parent = sprite(scene, "parent", *solid_, 0, 0);
    SceneObject2d& child = sprite(scene, "child", *solid_, 0, 0, 0.0f, &parent);
    SceneObject2d& grandchild = sprite(scene, "grandchild", *solid_, 0, 0, 0.0f, &child);
    parent.setVisible(false);
    EXPECT_FALSE(child.isEnabled());
    // The grandchild's own flag is untouched. Hiding still takes it out of the picture, since
    // nothing below a disabled node is collected for drawing.
    EXPECT_TRUE(grandchild.isEnabled());
    EXPECT_FALSE(parent.getComponents()[0]->asRenderable()->isVisible());
}

TEST_F(Scene2dTest, ResettingTheSameValuesKeepsTheQuadClean)
{
    Scene2d scene("clean", 1024, 768);
    SceneObject2d& object = sprite(scene, "object", *solid_, 0, 0);
    object.setAlphaBase(0.5f);
    object.setColor(0xFF123456u);
    object.setPivot({3.0f, 4.0f});
    object.setTexCoords(0.1f, 0.2f, 0.9f, 0.8f);
    object.setSize(30.0f, 40.0f);
    scene.update(0.0f);
    // The update has written the changes into the quad. Unless it starts clean, the checks below
    // could not tell a needless change from an old one.
    ASSERT_FALSE(object.isMeshDirty());

    object.setAlphaBase(0.5f);
    object.setColor(0xFF123456u);
    object.setPivot({3.0f, 4.0f});
    object.setTexCoords(0.1f, 0.2f, 0.9f, 0.8f);
    // Sets a single edge to the value it already has, to cover this setter beside the one that
    // takes all four.
    object.setTexCoordLeft(0.1f);
    object.setSize(30.0f, 40.0f);
    EXPECT_FALSE(object.isMeshDirty());
    // 0.7 differs from the 0.8 set before, so this must mark the quad; it shows that the flag
    // still reacts to a real change.
    object.setTexCoordBottom(0.7f);
    EXPECT_TRUE(object.isMeshDirty());
}

TEST_F(Scene2dTest, CopySharesNothingMutableWithItsSource)
{
    Scene2d scene("copy", 1024, 768);
    SceneObject2d& source = sprite(scene, "source", *solid_, 5, 6);
    source.setColor(0xFF112233u);
    // The clone comes back unattached. It has to be put into the tree before the update, or it
    // would not get its size.
    auto* copy = static_cast<SceneObject2d*>(source.clone(scene));
    scene.getWorld().attachChild(*copy);
    scene.update(0.0f);

    EXPECT_EQ(copy->getColor(), 0xFF112233u);
    EXPECT_EQ(copy->getWidth(), 64.0f);
    EXPECT_NE(copy->getMesh(), source.getMesh());
    EXPECT_NE(copy->getMaterialInst(), source.getMaterialInst());
    EXPECT_NE(copy->getTexture(), source.getTexture());
    // The instances differ but refer to one texture resource, so copying a sprite does not copy
    // the picture.
    EXPECT_EQ(&copy->getTexture()->getTextureResource(), &source.getTexture()->getTextureResource());
    ASSERT_EQ(copy->getComponents().size(), 1u);
    // The copied component has to draw the copy's own mesh; still pointing at the source's mesh,
    // it would show the source's quad.
    EXPECT_EQ(copy->getComponents()[0]->asMeshComponent()->getMeshInst()->getMesh(), copy->getMesh());

    // A change to the copy must not reach the source: its material keeps its texture and its
    // height stays 64, while the copy takes the 32 of the wide picture.
    copy->setTexture(wide_->createInst().get());
    EXPECT_EQ(source.getMaterialInst()->getParams().getTexture(MaterialParams::TextureDiffuse), source.getTexture());
    scene.update(0.0f);
    EXPECT_EQ(source.getHeight(), 64.0f);
    EXPECT_EQ(copy->getHeight(), 32.0f);
}
} // namespace
