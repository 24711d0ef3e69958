/*
 * Draws 2D sprites to the window, reads the pixels back and checks that merging sprites into one
 * draw does not change the picture. A render stage renders the scene's camera, notes which kind of
 * draw came last and keeps the pixels. The fixture makes small textures and positioned sprites,
 * and a test updates its scene before handing it to the frame helper. The tests compare a whole
 * frame with its unbatched twin or probe single pixels where material, texture, opacity or
 * position differ. Errors logged during a test fail it when the fixture is destroyed.
 */
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine_dx/material_xml_dx.h"
#include "engine/internals/math/quaternion.h"
#include "platform/gpu/device.h"
#include "engine/externals/rs/typed/engine_resource_loaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Sprites drawn one after another with the same states share one draw; these
// draw for real and read the picture back.
namespace
{
using namespace DrawingTest;

constexpr uint32_t kBatchWhite = 0xFFFFFFFFu;

// Draws the scene over black, then notes whether its last draw was a batch
// and keeps the picture.
class BatchCaptureStage : public RenderStage
{
public:
    // Keeps a reference, so the scene must outlive the stage. The tests declare the scene before
    // the frame they get back, which gives that order.
    explicit BatchCaptureStage(Scene2d& scene) : scene_(scene) {}
    void execute() override
    {
        scene_.getCamera()->render(1.0f);
        Platform::Gpu::Device& device = RenderTestWorld::device();
        // The vertex format set by the last draw is still on the device here, and its
        // WorldViewProjection bit is taken as the sign of a batch. It must be read straight after
        // rendering, before another draw replaces it, and says nothing about earlier draws in the
        // frame.
        lastDrawWasBatch = (device.getFvf() & Platform::Gpu::Fvf::WorldViewProjection) != 0;
        pixels = device.readPixels(
            {0, 0, RenderTestWorld::window().getLogicalWidth(), RenderTestWorld::window().getLogicalHeight()});
    }

    bool lastDrawWasBatch = false;
    // Four bytes per pixel starting with blue, green and red, in rows as wide as the logical
    // window.
    std::vector<uint8_t> pixels;

private:
    Scene2d& scene_;
};

// The stage is shared with the frame helper and returned afterwards, so its flag and pixels can be
// inspected once the frame is done.
std::shared_ptr<BatchCaptureStage> drawBatchFrame(Scene2d& scene)
{
    auto capture = std::make_shared<BatchCaptureStage>(scene);
    drawFrameWith(capture);
    return capture;
}

// Materials made in the test.
class BatchMaterialLoaders : public EngineResourceLoaders<Material, MaterialCore>
{
};

class SpriteBatchDrawingTest : public ::testing::Test
{
protected:
    SpriteBatchDrawingTest()
    {
        LogCapture::instance().clear();
        // Texels where x + y is a multiple of 4 are mostly transparent, so blending matters inside
        // a sprite too. Red and green grow by 8 per texel and reach 248 at index 31, which still
        // fits a byte; texel (2, 2) is 0x401010A0.
        const auto pattern = [](uint32_t x, uint32_t y) {
            const uint32_t alpha = (x + y) % 4 == 0 ? 0x40u : 0xFFu;
            return (alpha << 24) | ((x * 8) << 16) | ((y * 8) << 8) | 0xA0u;
        };
        // The same pixels in two textures: sprites alternating between them
        // are drawn one by one.
        pattern_ = RenderTestWorld::makeTexture("test/batch_pattern", 32, 32, pattern);
        patternTwin_ = RenderTestWorld::makeTexture("test/batch_pattern_twin", 32, 32, pattern);
        white_ =
            RenderTestWorld::makeTexture("test/batch_white", 32, 32, [](uint32_t, uint32_t) { return kBatchWhite; });
        red_ = RenderTestWorld::makeTexture("test/batch_red", 32, 32, [](uint32_t, uint32_t) { return 0xFFFF0000u; });
    }

    // Runs after each test body, so an error logged while drawing fails the test even when its
    // pixels match.
    ~SpriteBatchDrawingTest() override { EXPECT_TRUE(LogCapture::instance().errors().empty()); }

    SceneObject2d& sprite(Scene2d& scene, Texture& texture, float x, float y)
    {
        // The counter gives the sprites of one test distinct names. The position is the top left
        // corner, and without setSize a sprite covers its texture's 32 by 32 pixels, which the
        // probe coordinates below rely on.
        SceneObject2d* object = scene.createObject2d(("sprite" + std::to_string(count_++)).c_str());
        scene.getWorld().attachChild(*object);
        object->setTexture(texture.createInst().get());
        object->setPosition({x, y, 0.0f});
        return *object;
    }

    void useMaterial(SceneObject2d& object, const char* name)
    {
        object.getMaterialInst()->setMaterial(*MaterialMan::instance()->loadResource(name));
    }

    // Reorders blue, green, red bytes into 0xRRGGBB. The coordinates are not checked and must lie
    // inside the window.
    static uint32_t rgbAt(const BatchCaptureStage& frame, uint32_t x, uint32_t y)
    {
        const uint8_t* p = &frame.pixels[(size_t(y) * RenderTestWorld::window().getLogicalWidth() + x) * 4];
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }

    boost::intrusive_ptr<Texture> pattern_;
    boost::intrusive_ptr<Texture> patternTwin_;
    boost::intrusive_ptr<Texture> white_;
    boost::intrusive_ptr<Texture> red_;
    int count_ = 0;
};

TEST_F(SpriteBatchDrawingTest, ABatchDrawsExactlyWhatItsQuadsDrawOneByOne)
{
    Scene2d scene("batch", RenderTestWorld::window());
    std::vector<SceneObject2d*> sprites;
    for (int i = 0; i < 60; ++i)
    {
        // Overlapping, off the pixel grid, turned and scaled, tinted and translucent.
        SceneObject2d& object = sprite(scene, *pattern_, 40.0f + float(i % 12) * 71.3f, 60.0f + float(i / 12) * 97.7f);
        object.setRotation(Quaternion::fromRotationZ(0.11f * float(i)));
        object.setScale(0.6f + 0.07f * float(i % 9));
        object.setSize(90.0f + float(i % 5) * 13.0f, 70.0f);
        // The mask keeps the colour out of the alpha byte: from sprite 26 on the product no longer
        // fits 24 bits, 26 * 0x0A1F37 being 17247126.
        object.setColor((uint32_t(0x60 + i * 3) << 24) | uint32_t(i * 0x0A1F37u & 0xFFFFFFu));
        sprites.push_back(&object);
    }
    scene.update(0.0f);
    const std::shared_ptr<BatchCaptureStage> batched = drawBatchFrame(scene);
    // Without this and the opposite assertion below, the test could compare one drawing path with
    // itself and pass.
    ASSERT_TRUE(batched->lastDrawWasBatch);

    // Odd sprites switch to the twin, so neighbours no longer share a texture and cannot be
    // merged, while their texels stay identical.
    for (size_t i = 1; i < sprites.size(); i += 2)
        sprites[i]->setTexture(patternTwin_->createInst().get());
    scene.update(0.0f);
    const std::shared_ptr<BatchCaptureStage> oneByOne = drawBatchFrame(scene);
    ASSERT_FALSE(oneByOne->lastDrawWasBatch);

    ASSERT_EQ(batched->pixels.size(), oneByOne->pixels.size());
    // Counts pixels whose three colour bytes differ at all, with no tolerance; the fourth byte is
    // left out.
    size_t differing = 0;
    for (size_t i = 0; i < batched->pixels.size(); i += 4)
        differing += std::memcmp(&batched->pixels[i], &oneByOne->pixels[i], 3) != 0;
    EXPECT_EQ(differing, 0u) << "pixels differ between the batch and the quads drawn one by one";
}

// The red, green and blue sprites start at x = 100, 116 and 124 and are 32 wide. Pixel 110 sees
// red alone, 120 sees green added to red, and 130 lies under all three with opaque blue on top.
// Merging the two sprites of the same material ahead of the green one would turn 130 cyan.
TEST_F(SpriteBatchDrawingTest, OrderIsKeptAcrossMaterials)
{
    Scene2d scene("batch", RenderTestWorld::window());
    sprite(scene, *white_, 100, 100).setColor(0xFFFF0000u);
    // Adds its green between two sprites of the other material.
    SceneObject2d& green = sprite(scene, *white_, 116, 100);
    useMaterial(green, "/materials/quad_tex_additive");
    green.setColor(0xFF00FF00u);
    sprite(scene, *white_, 124, 100).setColor(0xFF0000FFu);
    scene.update(0.0f);
    const std::shared_ptr<BatchCaptureStage> frame = drawBatchFrame(scene);

    EXPECT_TRUE(closeRgb(rgbAt(*frame, 110, 110), 0xFF0000u)) << std::hex << rgbAt(*frame, 110, 110);
    EXPECT_TRUE(closeRgb(rgbAt(*frame, 120, 110), 0xFFFF00u))
        << "green added over red: " << std::hex << rgbAt(*frame, 120, 110);
    EXPECT_TRUE(closeRgb(rgbAt(*frame, 130, 110), 0x0000FFu))
        << "blue drawn last: " << std::hex << rgbAt(*frame, 130, 110);
}

// Sprites 32 wide stand 40 apart, so they do not overlap and each probe, 10 pixels in, sees one
// sprite. A red sprite merged with its white neighbours would lose its colour or pass it on.
TEST_F(SpriteBatchDrawingTest, ATextureChangeSplitsTheBatch)
{
    Scene2d scene("batch", RenderTestWorld::window());
    sprite(scene, *white_, 100, 100);
    sprite(scene, *white_, 140, 100);
    sprite(scene, *red_, 180, 100);
    sprite(scene, *white_, 220, 100);
    scene.update(0.0f);
    const std::shared_ptr<BatchCaptureStage> frame = drawBatchFrame(scene);

    EXPECT_TRUE(closeRgb(rgbAt(*frame, 150, 110), 0xFFFFFFu)) << std::hex << rgbAt(*frame, 150, 110);
    EXPECT_TRUE(closeRgb(rgbAt(*frame, 190, 110), 0xFF0000u)) << std::hex << rgbAt(*frame, 190, 110);
    EXPECT_TRUE(closeRgb(rgbAt(*frame, 230, 110), 0xFFFFFFu)) << std::hex << rgbAt(*frame, 230, 110);
}

TEST_F(SpriteBatchDrawingTest, ATextureFactorChangeSplitsTheBatch)
{
    // The object's opacity is the texture factor each sprite sets for itself.
    const std::string xml = R"(<material>
      <constant type="objectalpha"><objectalpha/></constant>
      <samplers><sampler channel="0"><combine color="modulate" alpha="modulate"/>
        <args><color arg1="texture" arg2="constant"/><alpha arg1="texture" arg2="constant"/></args>
        <texture id="textureDiffuse"><address u="clamp" v="clamp"/></texture>
      </sampler></samplers>
      <alphablend enabled="true" srcfactor="srcalpha" destfactor="invsrcalpha"/>
      <ztest enabled="false"/><zwrite enabled="false"/>
    </material>)";
    // Declared ahead of the material and the scene, so it is destroyed after both.
    BatchMaterialLoaders loaders;
    boost::intrusive_ptr<Material> objectAlpha = new Material(loaders, CrcString("/test/object_alpha"));
    objectAlpha->setCore(MaterialXmlDX::create(CrcString("/test/object_alpha"),
                                               reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));

    Scene2d scene("batch", RenderTestWorld::window());
    // The first two sprites agree and the third differs, so the opacity changes inside a run that
    // otherwise shares its states.
    const float opacities[] = {1.0f, 1.0f, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        SceneObject2d& object = sprite(scene, *white_, 100.0f + 40.0f * float(i), 100.0f);
        object.getMaterialInst()->setMaterial(*objectAlpha);
        object.setAlphaBase(opacities[i]);
    }
    scene.update(0.0f);
    const std::shared_ptr<BatchCaptureStage> frame = drawBatchFrame(scene);

    // Opacity enters twice: the material multiplies white by it, giving 0x80, and then blends with
    // the same value as alpha. Over black that leaves about 128 * 128 / 255 = 64 per channel.
    const uint32_t half = blendOverBlack(0x808080u, 128.0f / 255.0f);
    EXPECT_TRUE(closeRgb(rgbAt(*frame, 150, 110), 0xFFFFFFu)) << std::hex << rgbAt(*frame, 150, 110);
    EXPECT_TRUE(closeRgb(rgbAt(*frame, 190, 110), half)) << std::hex << rgbAt(*frame, 190, 110);
}

TEST_F(SpriteBatchDrawingTest, ASpriteChangedBetweenFramesIsSeen)
{
    Scene2d scene("batch", RenderTestWorld::window());
    sprite(scene, *white_, 100, 100);
    SceneObject2d& moving = sprite(scene, *white_, 140, 100);
    sprite(scene, *white_, 180, 100);
    scene.update(0.0f);
    // The first frame must already be a batch, so that the second one shows whether a merged
    // sprite's new position and colour come through.
    ASSERT_TRUE(drawBatchFrame(scene)->lastDrawWasBatch);

    moving.setPosition({140.0f, 200.0f, 0.0f});
    moving.setColor(0xFF00FF00u);
    scene.update(0.0f);
    const std::shared_ptr<BatchCaptureStage> frame = drawBatchFrame(scene);

    EXPECT_TRUE(frame->lastDrawWasBatch);
    // The old spot must be empty and the new one green, which fails if the second frame repeats
    // the first frame's quads. The still sprite at x = 180 is probed as well, since it shares the
    // batch with the changed one.
    EXPECT_TRUE(closeRgb(rgbAt(*frame, 150, 110), 0x000000u))
        << "left its old place: " << std::hex << rgbAt(*frame, 150, 110);
    EXPECT_TRUE(closeRgb(rgbAt(*frame, 150, 210), 0x00FF00u))
        << "green in its new place: " << std::hex << rgbAt(*frame, 150, 210);
    EXPECT_TRUE(closeRgb(rgbAt(*frame, 190, 110), 0xFFFFFFu)) << std::hex << rgbAt(*frame, 190, 110);
}
} // namespace
