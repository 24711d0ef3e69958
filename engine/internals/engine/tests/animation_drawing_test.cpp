/*
 * Tests animations by what they do to 2D objects: one test plays a set and checks the drawn
 * pixels, one calls the appliers directly, and two load picture animations and follow their
 * textures. The fixture supplies a red and a blue 64x64 texture and clears the log, so failed
 * checks found later belong to the running test. Animations are built in code by keys() or read by
 * AnimationMan and AnimationSetMan. For pixels, the scene is first updated, then drawn into a
 * capture whose colours are compared at chosen points.
 */
#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/animation_texture_value.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/zoom_value.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/thread_groups_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace
{
using namespace DrawingTest;

// Keys must be the animation class for values of type T, and each pair is a time in seconds with
// its value. The animation refers to the interpolator itself, so pass one that outlives it, such
// as an instance().
template <class Keys, class T>
boost::intrusive_ptr<Keys> keys(const AnimationKeysInterpolator<T>& interpolator,
                                std::initializer_list<std::pair<float, T>> timedValues)
{
    boost::intrusive_ptr<Keys> animation = new Keys;
    animation->setInterpolator(interpolator);
    for (const auto& [time, value] : timedValues)
        animation->insertKey(value, time, false);
    return animation;
}

class AnimationDrawingTest : public ::testing::Test
{
protected:
    AnimationDrawingTest()
    {
        LogCapture::instance().clear();
        red_ = RenderTestWorld::makeTexture("test/anim_red", 64, 64, [](uint32_t, uint32_t) { return 0xFFFF0000u; });
        blue_ = RenderTestWorld::makeTexture("test/anim_blue", 64, 64, [](uint32_t, uint32_t) { return 0xFF0000FFu; });
    }

    SceneObject2d& sprite(Scene2d& scene, const char* name)
    {
        SceneObject2d* object = scene.createObject2d(name);
        // Attached to the world node, from which updating and drawing reach the object.
        scene.getWorld().attachChild(*object);
        object->setTexture(red_->createInst().get());
        return *object;
    }

    boost::intrusive_ptr<Texture> red_;
    boost::intrusive_ptr<Texture> blue_;
};

// A sprite slides right over two seconds while it fades out; its picture
// turns from red to blue after one second.
TEST_F(AnimationDrawingTest, PlayedSetMovesFadesAndSwapsThePicture)
{
    Scene2d scene("animated", RenderTestWorld::window());
    SceneObject2d& object = sprite(scene, "sprite");

    SceneNodeAnimationSetPtr set = new SceneNodeAnimationSet(CrcString("slide"));
    set->addAnimation(keys<AnimationKeysVector3, Vector3>(AnimationKeysInterpolatorLinear<Vector3>::instance(),
                                                          {{0.0f, {100, 100, 0}}, {2.0f, {300, 100, 0}}}),
                      0, false, 0.0f, 1.0f, findSceneNodeApplier("position"));
    set->addAnimation(keys<AnimationKeysFloat, float>(AnimationKeysInterpolatorLinear<float>::instance(),
                                                      {{0.0f, 1.0f}, {2.0f, 0.0f}}),
                      0, false, 0.0f, 1.0f, findSceneNodeApplier("alpha"));
    // Pictures can't be blended, so the const interpolator holds red until the key at one second.
    set->addAnimation(
        keys<AnimationKeysPicture, TextureInstPtr>(AnimationKeysInterpolatorConst<TextureInstPtr>::instance(),
                                                   {{0.0f, red_->createInst()}, {1.0f, blue_->createInst()}}),
        0, false, 0.0f, 1.0f, findSceneNodeApplier("picture"));
    object.getAnimationController().addAnimationSet(set->createInst(object, nullptr), 1.0f);
    object.getAnimationController().playAnimationSet(set.get(), std::nullopt);

    // dt is the step since the row before, so the rows stand at 0, 1 and 1.5 seconds. The later
    // rows expect blend factors of 0.5005 and 0.7505, a thousandth of a second ahead of the plain
    // 0.5 and 0.75: the edge is at 100 + 200 * 0.5005 = 200.1 and alpha is 1 - 0.5005 = 0.4995.
    const struct
    {
        float dt;
        float x; // left edge
        float alpha;
        uint32_t rgb;
        const char* what;
    } frames[] = {
        {0.0f, 100.0f, 1.0f, 0xFF0000u, "start: red, opaque"},
        {1.0f, 200.1f, 0.4995f, 0x0000FFu, "one second: blue, half faded, halfway"},
        {0.5f, 250.1f, 0.2495f, 0x0000FFu, "one and a half"},
    };
    for (const auto& f : frames)
    {
        scene.update(f.dt);
        const std::shared_ptr<SceneCaptureStage> frame = drawFrame(scene);
        // The middle of the 64-pixel sprite across; row 130 lies 30 pixels below its top edge at
        // 100.
        const uint32_t inside = uint32_t(f.x + 32.0f);
        EXPECT_TRUE(closeRgb(frame->rgbAt(inside, 130), blendOverBlack(f.rgb, f.alpha)))
            << f.what << ": got " << std::hex << frame->rgbAt(inside, 130);
        // Samples 4 pixels outside either edge, which is x + 68 on the right as the sprite is 64
        // wide. A sprite that had been stretched would fail here.
        EXPECT_TRUE(closeRgb(frame->rgbAt(uint32_t(f.x) - 4, 130), 0)) << f.what << ": left of the sprite";
        EXPECT_TRUE(closeRgb(frame->rgbAt(uint32_t(f.x) + 68, 130), 0)) << f.what << ": right of the sprite";
    }
}

// Calls the appliers without an animation. The last argument is true for a base value and false
// for an additive one, which is combined with the addition already there.
TEST_F(AnimationDrawingTest, TwoDimensionalAppliers)
{
    Scene2d scene("appliers", 1024, 768);
    SceneObject2d& object = sprite(scene, "object");

    SceneObject2dZoomApplier::instance().applyValue(object, ZoomValue({100, 50}, {10, 10}, 2.0f), true);
    // The position is target - pivot * zoom: 100 - 10 * 2 = 80 and 50 - 10 * 2 = 30.
    EXPECT_EQ(object.getPosition(), (Vector3{80, 30, 0}));
    EXPECT_EQ(object.getScale(), 2.0f);

    SceneObject2dRotationApplier::instance().applyValue(object, 90.0f, true);
    // 90 degrees about z as a quaternion, which holds the sine and cosine of half the angle.
    EXPECT_NEAR(object.getRotation().z, std::sin(std::numbers::pi_v<float> / 4), 1e-6f);
    EXPECT_NEAR(object.getRotation().w, std::cos(std::numbers::pi_v<float> / 4), 1e-6f);

    object.setScaleAddition(2.0f);
    SceneObject2dScaleApplier::instance().applyValue(object, 1.5f, false);
    EXPECT_EQ(object.getScaleAddition(), 3.0f) << "additive scale multiplies";

    SceneObject2dAlphaApplier::instance().applyValue(object, 0.5f, true);
    object.setAlphaAddition(0.5f);
    SceneObject2dAlphaApplier::instance().applyValue(object, 0.5f, false);
    // The additive call multiplies the addition, 0.5 * 0.5 = 0.25, and leaves the base at 0.5.
    EXPECT_EQ(object.getAlphaBase(), 0.5f);
    EXPECT_EQ(object.getAlphaAddition(), 0.25f);

    SceneNodeSizeAnimationApplier::instance().applyValue(object, {10, 20}, true);
    SceneNodeTexCoordsAnimationApplier::instance().applyValue(object, {0.25f, 0, 0.75f, 1}, true);
    EXPECT_EQ(object.getWidth(), 10.0f);
    EXPECT_EQ(object.getHeight(), 20.0f);
    EXPECT_EQ(object.getTexCoords(), (Vector4{0.25f, 0, 0.75f, 1}));

    // Flags are animated as floats; 0 switches them off.
    SceneObject2dVisibleApplier::instance().applyValue(object, 0.0f, true);
    EXPECT_FALSE(object.isVisible());
    SceneObject2dEnabledApplier::instance().applyValue(object, 0.0f, true);
    EXPECT_FALSE(object.isEnabled());

    SceneObject2dPictureApplier::instance().applyValue(object, blue_->createInst(), true);
    EXPECT_EQ(&object.getTexture()->getTextureResource(), blue_.get());

    // Zooms have no additive form: reported, then written as a base value.
    SceneObject2dZoomApplier::instance().applyValue(object, ZoomValue({0, 0}, {0, 0}, 1.0f), false);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("isAbsolute"));
    EXPECT_EQ(object.getScale(), 1.0f);
}
// Picture keys and constants name their textures relative to the file.
TEST_F(AnimationDrawingTest, PictureAnimationsLoadTheirTextures)
{
    // The two keys name one texture in two ways: the first is relative and has an extension, the
    // second is absolute and has none. The file asks for linear interpolation, which pictures must
    // ignore.
    const std::string keysText = R"(<animation type="keys"><keys type="picture" interp="linear"><picture>
        <key time="0">../engine/icons/101.png</key><key time="1">/engine/icons/101</key></picture></keys></animation>)";
    const AnimationPtr keys = AnimationMan::loadAnim("/anims/icon", keysText.data(), keysText.size());
    ASSERT_TRUE(keys);
    auto& pictures = static_cast<AnimationKeys<TextureInstPtr>&>(*keys);
    ASSERT_EQ(pictures.getNumKeys(), 2u);
    EXPECT_EQ(&pictures.getInterpolator(), &AnimationKeysInterpolatorConst<TextureInstPtr>::instance())
        << "pictures are held, whatever the file says";
    // Both spellings end in the same name: ../ climbs from /anims to the root, and .png is
    // dropped.
    for (std::uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(pictures.getKey(i).value->getTextureResource().getName(), CrcString("/engine/icons/101"));
    keys->preloadResources();

    const std::string constText =
        R"(<animation type="const"><const type="picture">../engine/icons/101</const></animation>)";
    const AnimationPtr constant = AnimationMan::loadAnim("/anims/icon", constText.data(), constText.size());
    ASSERT_TRUE(constant);
    // A constant doesn't depend on time, so a fresh cursor will do.
    AnimationCursorTime cursor;
    EXPECT_TRUE(static_cast<AnimationTyped<TextureInstPtr>&>(*constant).getValue(cursor));
}
// A set is kept for the whole run: the pictures it names stay loaded when the
// groups that were current as it was first read (a location's) are unloaded.
TEST_F(AnimationDrawingTest, ASetsPicturesOutliveTheGroupsCurrentWhenItWasFirstRead)
{
    // Comes before initialize(). Without preloading, the set is first read further down, while the
    // location's group is current.
    AnimationSetMan::setPreloading(false);
    AnimationSetMan::initialize();
    Rs::ResourceSystem& resources = Rs::ResourceSystem::instance();
    const std::optional<Rs::Group> location = resources.createGroup();
    ASSERT_TRUE(location);
    AnimationSetMan::SetPtr set;
    {
        // Makes the location's group current on this thread for the load alone. If the set's
        // pictures were loaded into the current groups, they would belong to the location.
        const Rs::ThreadGroupsScope inLocation(location->mask_);
        set = AnimationSetMan::instance()->loadAnimationSet("/hud/common/anims/inventory_hider");
    }
    ASSERT_TRUE(set);
    // Rests on the contents of the resource file: one animation with five picture keys, the last
    // of which is watched.
    ASSERT_EQ(set->getNumAnimations(), 1u);
    auto& pictures = static_cast<AnimationKeys<TextureInstPtr>&>(*set->getAnimation(0));
    ASSERT_EQ(pictures.getNumKeys(), 5u);
    Texture& last = pictures.getKey(4).value->getTextureResource();
    // Loading and unloading finish over several main-thread passes. The limit of 1000 lets a stuck
    // load fail a later check instead of hanging the test.
    const auto settle = [&] {
        for (int pass = 0; pass < 1000 && !resources.isIdle(); ++pass)
            resources.processMainThreadIterations();
    };
    settle();
    // Without this, a picture that had not loaded at all would look like one that was unloaded.
    ASSERT_TRUE(last.isLoaded());

    resources.unloadGroups(location->mask_);
    resources.releaseGroup(*location);
    // Lets the unloading run to its end, so that the check below sees its effect.
    settle();
    EXPECT_TRUE(last.isLoaded()) << "the location took the set's picture with it";
    // The test's own reference goes before the manager is shut down. The texture behind last must
    // not be used after this.
    set.reset();
    AnimationSetMan::shutdown();
}
} // namespace
