/*
 * Pins down the state values that hold before anything is set, how a headless device turns those
 * states into pixels, and what happens to them across a simulated device loss. The first test
 * reads a bare StateTables and needs no device. The others run on the device fixture, where states
 * set through the device shape the next draw and the result is read back as BGRA bytes. A
 * successful reset puts the states back to their defaults, and both device tests rely on that.
 */
#include "platform/gpu/tests/gpu_test_support.h"

namespace Platform::Gpu::Testing
{
namespace
{
TEST(RenderStatesTest, UntouchedStatesHaveTheirClassicDefaults)
{
    StateTables tables;
    struct RenderCase
    {
        RenderState state;
        uint32_t value;
    };
    // Every value is compared as a 32-bit word, so the float-valued states at the end go through
    // floatState, and enum values are cast.
    const RenderCase renderCases[] = {
        {RenderState::ZEnable, 1},
        {RenderState::ZWriteEnable, 1},
        {RenderState::ZFunc, static_cast<uint32_t>(Compare::LessEqual)},
        {RenderState::AlphaBlendEnable, 0},
        {RenderState::SrcBlend, static_cast<uint32_t>(Blend::One)},
        {RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero)},
        {RenderState::BlendOp, static_cast<uint32_t>(BlendOp::Add)},
        {RenderState::SeparateAlphaBlendEnable, 0},
        {RenderState::SrcBlendAlpha, static_cast<uint32_t>(Blend::One)},
        {RenderState::DestBlendAlpha, static_cast<uint32_t>(Blend::Zero)},
        {RenderState::CullMode, static_cast<uint32_t>(Cull::Ccw)},
        {RenderState::AlphaTestEnable, 0},
        {RenderState::AlphaFunc, static_cast<uint32_t>(Compare::Always)},
        {RenderState::AlphaRef, 0},
        {RenderState::StencilEnable, 0},
        {RenderState::StencilFunc, static_cast<uint32_t>(Compare::Always)},
        {RenderState::StencilPass, static_cast<uint32_t>(StencilOp::Keep)},
        {RenderState::StencilMask, 0xFFFFFFFF},
        {RenderState::StencilWriteMask, 0xFFFFFFFF},
        {RenderState::TextureFactor, 0xFFFFFFFF},
        {RenderState::Lighting, 1},
        {RenderState::FillMode, static_cast<uint32_t>(FillMode::Solid)},
        {RenderState::ColorWriteEnable, 0xF},
        {RenderState::DepthBias, 0},
        {RenderState::FogEnd, floatState(1.0f)},
        {RenderState::PointSizeMax, floatState(64.0f)},
    };
    for (const RenderCase& c : renderCases)
        EXPECT_EQ(tables.get(c.state), c.value) << "render state " << static_cast<uint32_t>(c.state);

    struct StageCase
    {
        uint32_t stage;
        TextureStageState state;
        uint32_t value;
    };
    // Stage 0 starts out enabled and the later stages disabled, so both sides of that split are
    // listed. TexCoordIndex is the one default here that follows the stage number: stage 5 uses
    // coordinate set 5.
    const StageCase stageCases[] = {
        {0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate)},
        {1, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Disable)},
        {0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1)},
        {7, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::Disable)},
        {0, TextureStageState::ColorArg1, TextureArg::Texture},
        {0, TextureStageState::ColorArg2, TextureArg::Current},
        {3, TextureStageState::AlphaArg1, TextureArg::Texture},
        {3, TextureStageState::ColorArg0, TextureArg::Current},
        {5, TextureStageState::TexCoordIndex, 5},
        {2, TextureStageState::ResultArg, TextureArg::Current},
    };
    for (const StageCase& c : stageCases)
        EXPECT_EQ(tables.get(c.stage, c.state), c.value)
            << "stage " << c.stage << " state " << static_cast<uint32_t>(c.state);

    // Two samplers far apart are checked, so a default filled in for sampler 0 alone would be
    // noticed.
    for (uint32_t sampler : {0u, 7u})
    {
        EXPECT_EQ(tables.get(sampler, SamplerState::AddressU), static_cast<uint32_t>(TextureAddress::Wrap));
        EXPECT_EQ(tables.get(sampler, SamplerState::AddressV), static_cast<uint32_t>(TextureAddress::Wrap));
        EXPECT_EQ(tables.get(sampler, SamplerState::MagFilter), static_cast<uint32_t>(TextureFilter::Point));
        EXPECT_EQ(tables.get(sampler, SamplerState::MinFilter), static_cast<uint32_t>(TextureFilter::Point));
        EXPECT_EQ(tables.get(sampler, SamplerState::MipFilter), static_cast<uint32_t>(TextureFilter::None));
        EXPECT_EQ(tables.get(sampler, SamplerState::MaxAnisotropy), 1u);
    }
}

using DeviceStatesTest = DeviceFixture;

// Drawn with the default stages, the quad shows texture times diffuse colour;
// the alpha test and the texture factor act as their states say.
TEST_F(DeviceStatesTest, StagesAndAlphaTestFollowTheTables)
{
    // Managed pool, because the same texture is bound again after each reset in the loop below.
    auto texture = device_->createTexture(1, 1, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
    LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, locked, nullptr, 0), Result::Ok);
    // The bytes lie in memory as blue, green, red, alpha, so this texel reads as 0x40FFFF80 in
    // ARGB.
    const uint8_t texel[4] = {0x80, 0xFF, 0xFF, 0x40}; // blue 128, green 255, red 255, alpha 64
    std::memcpy(locked.bits, texel, 4);
    ASSERT_EQ(texture->unlockRect(0), Result::Ok);
    device_->setTexture(0, texture);
    device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));

    // One scenario: setUp changes states on a freshly reset device, and expected is the resulting
    // ARGB pixel.
    struct Case
    {
        const char* name;
        std::function<void(Device&)> setUp;
        uint32_t expected;
    };
    // In the first case red is 255 * 0, green 255 * 255 and blue 128 * 128 / 255, about 64 (0x40).
    // The default alpha operation selects the texture, so alpha stays 64 although the diffuse
    // alpha is 255.
    const Case cases[] = {
        {"texture times diffuse, alpha from the texture", [](Device&) {}, 0x4000FF40},
        {"texture factor selected",
         [](Device& d) {
             d.setRenderState(RenderState::TextureFactor, 0xFF112233);
             // SelectArg1 replaces the default Modulate for colour. Alpha already selects its
             // first argument, so only that argument has to change.
             d.setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
             d.setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::TFactor);
             d.setTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::TFactor);
         },
         0xFF112233},
        {"complemented texture added to diffuse",
         [](Device& d) {
             // The complement of the texel is red 0, green 0, blue 127. Adding the diffuse red 0,
             // green 255, blue 128 gives 0x00FFFF, while alpha keeps the texture's 64.
             d.setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Add));
             d.setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture | TextureArg::Complement);
         },
         0x4000FFFF},
        {"alpha test rejects 64 below 128",
         [](Device& d) {
             // The texel's alpha of 64 is not at least 128, so the quad is discarded and the clear
             // colour remains.
             d.setRenderState(RenderState::AlphaTestEnable, 1);
             d.setRenderState(RenderState::AlphaRef, 128);
             d.setRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(Compare::GreaterEqual));
         },
         0xFF000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset drops the states left by the previous case. Texture, projection and clear must
        // therefore come after it, and the case's own states last, just before the draw.
        ASSERT_EQ(device_->reset(device_->presentParameters()), Result::Ok);
        device_->setTexture(0, texture);
        device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));
        device_->clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
        c.setUp(*device_);
        drawTriangles(quad(0, 0, Width, Height, 0xFF00FF80)); // diffuse: green 255, blue 128
        // The rectangle is left, top, right, bottom, so this is the single top left pixel, and the
        // row width passed to pixelAt is 1.
        auto pixels = device_->readPixels({0, 0, 1, 1});
        const uint32_t pixel = pixelAt(pixels, 1, 0, 0);
        // Channels are compared one by one, blue first, with a tolerance of 1 because products
        // such as 64.25 may round either way.
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(double((pixel >> shift) & 0xFF), double((c.expected >> shift) & 0xFF), 1.0)
                << std::hex << pixel << " channel " << shift;
    }
}

// Walks the device from working to lost, to ready for reset, and back to working. The order of the
// calls matters, since the reported level moves on as they are made.
TEST_F(DeviceStatesTest, SimulatedLossRunsTheResetProtocol)
{
    // A value other than the default, so that the check after the reset can tell that the state
    // was really restored.
    device_->setRenderState(RenderState::TextureFactor, 0x12345678);
    EXPECT_EQ(device_->testCooperativeLevel(), Result::Ok);
    // With 2 here, two level checks report DeviceLost before a later one reports DeviceNotReset.
    // The reset and the present made in between fail with DeviceLost too.
    device_->simulateDeviceLoss(2);
    EXPECT_EQ(device_->testCooperativeLevel(), Result::DeviceLost);
    EXPECT_EQ(device_->reset(device_->presentParameters()), Result::DeviceLost) << "no reset while lost";
    EXPECT_EQ(device_->testCooperativeLevel(), Result::DeviceLost);
    EXPECT_EQ(device_->present(), Result::DeviceLost);
    EXPECT_EQ(device_->testCooperativeLevel(), Result::DeviceNotReset);
    // Asking again changes nothing: the device stays in DeviceNotReset until a reset succeeds.
    EXPECT_EQ(device_->testCooperativeLevel(), Result::DeviceNotReset);

    // Starts from the current parameters so that only the size changes, from 64 by 48 to 80 by 60.
    PresentParameters bigger = device_->presentParameters();
    bigger.backBufferWidth = 80;
    bigger.backBufferHeight = 60;
    EXPECT_EQ(device_->reset(bigger), Result::Ok);
    EXPECT_EQ(device_->testCooperativeLevel(), Result::Ok);
    EXPECT_EQ(device_->getRenderState(RenderState::TextureFactor), 0xFFFFFFFFu);
    EXPECT_EQ(device_->getBackBuffer()->width(), 80u);
    // The viewport has to follow the new back buffer without being set.
    EXPECT_EQ(device_->getViewport().height, 60u);
    EXPECT_EQ(device_->clear(ClearFlag::Target, 0xFF0000FF, 1.0f, 0), Result::Ok);
    // Pixel (79, 59) is the last one of the new size and lies outside the old 64 by 48, so it
    // shows that the buffer itself has grown.
    EXPECT_EQ(pixelAt(device_->readPixels({79, 59, 80, 60}), 1, 0, 0), 0xFF0000FFu);
}
}
}
