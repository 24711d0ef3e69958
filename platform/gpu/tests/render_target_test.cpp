/*
 * Draws flat and textured shapes into texture targets and the back buffer, and clears cube faces,
 * then reads pixels back to pin down row order, texel alignment, winding and depth range. Most
 * tests select a target first, then set viewport, projection and stage states, draw, and compare
 * single pixels with exact colours. Running the same scene on both kinds of target shows that
 * neither comes out flipped relative to the other.
 */
#include "platform/gpu/tests/gpu_test_support.h"

namespace Platform::Gpu::Testing
{
namespace
{
// Adds to the device fixture what drawing into textures needs: plain vertex colours, a small
// colour target, and a way to read a texture without going through the device.
class RenderTargetTest : public DeviceFixture
{
protected:
    // Selects the diffuse colour alone (no texture on stage 0).
    void drawUntextured()
    {
        // By default stage 0 multiplies the texture into the colour and takes alpha from the
        // texture. Both are redirected to diffuse, so the vertex colour reaches the target
        // unchanged.
        device_->setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
        device_->setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
        device_->setTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1));
        device_->setTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Diffuse);
    }

    // Uses EXPECT because a fatal gtest assertion cannot be used in a function that returns a
    // value. On failure the test is marked failed and the null pointer is still returned.
    std::shared_ptr<Texture> makeTarget(uint32_t width, uint32_t height)
    {
        auto target = device_->createTexture(width, height, 1, Usage::RenderTarget, Format::X8R8G8B8, Pool::Default);
        EXPECT_TRUE(target);
        return target;
    }

    // Copies level 0 as one block, with rows taken as width * 4 bytes and nothing between them:
    // 256 bytes for an 8 by 8 target. The copy is made before unlocking, since the locked pointer
    // is only good until then.
    std::vector<uint8_t> readTexture(Texture& texture)
    {
        LockedRect locked;
        EXPECT_EQ(texture.lockRect(0, locked, nullptr, Lock::ReadOnly), Result::Ok);
        const auto* bytes = static_cast<const uint8_t*>(locked.bits);
        std::vector<uint8_t> pixels(bytes, bytes + static_cast<size_t>(texture.width()) * texture.height() * 4);
        texture.unlockRect(0);
        return pixels;
    }
};

// Whatever the target, the top of the picture is row 0 of what is read back.
TEST_F(RenderTargetTest, TopOfThePictureIsTheFirstRowInEveryTarget)
{
    for (bool toTexture : {false, true})
    {
        SCOPED_TRACE(toTexture ? "texture" : "back buffer");
        auto target = makeTarget(8, 8);
        if (toTexture)
            ASSERT_EQ(device_->setRenderTarget(0, target->getSurfaceLevel(0)), Result::Ok);
        else
            ASSERT_EQ(device_->setRenderTarget(0, device_->getBackBuffer()), Result::Ok);
        // Read after the target is selected, because the viewport then covers the whole of it: 8
        // by 8 for the texture, 64 by 48 for the back buffer.
        const uint32_t width = device_->getViewport().width;
        const uint32_t height = device_->getViewport().height;
        device_->clear(ClearFlag::Target | ClearFlag::ZBuffer, Black, 1.0f, 0);
        device_->setTransform(TransformState::Projection, pixelProjection(width, height));
        drawUntextured();
        // Red covers the upper half only: rows 0 to 3 of the texture, or rows 0 to 23 of the back
        // buffer. A flipped picture would swap the colours checked below.
        drawTriangles(quad(0, 0, static_cast<float>(width), static_cast<float>(height) / 2, Red));
        auto pixels = device_->readPixels({0, 0, width, height});
        EXPECT_EQ(pixelAt(pixels, width, 0, 0), Red);
        EXPECT_EQ(pixelAt(pixels, width, width - 1, height / 2 - 1), Red);
        EXPECT_EQ(pixelAt(pixels, width, 0, height / 2), Black);
        EXPECT_EQ(pixelAt(pixels, width, width - 1, height - 1), Black);
        if (toTexture)
        {
            // The texture's own memory must agree with readPixels, so row order is checked through
            // the lock path as well.
            auto texels = readTexture(*target);
            EXPECT_EQ(pixelAt(texels, 8, 3, 0), Red);
            EXPECT_EQ(pixelAt(texels, 8, 3, 7), Black);
        }
    }
}

// A quad moved by the texel offset (-0.5, -0.5) maps each texel onto one
// pixel, in a texture target and in the back buffer, with v = 0 at the top.
TEST_F(RenderTargetTest, TexelOffsetMapsTexelsOntoPixelsExactly)
{
    auto source = device_->createTexture(4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
    ASSERT_TRUE(source);
    // Blue is x * 60 and green y * 60, at most 180, so nothing wraps and each of the 16 texels has
    // its own colour.
    fillGradient(*source, 60, 200);

    auto target = makeTarget(4, 4);
    for (bool toTexture : {true, false})
    {
        SCOPED_TRACE(toTexture ? "texture" : "back buffer");
        device_->setRenderTarget(0, toTexture ? target->getSurfaceLevel(0) : device_->getBackBuffer());
        device_->clear(ClearFlag::Target, Black, 1.0f, 0);
        // Needed for the back buffer, which is larger than the 4 by 4 area that the projection
        // assumes.
        device_->setViewport({0, 0, 4, 4, 0.0f, 1.0f});
        device_->setTransform(TransformState::Projection, pixelProjection(4, 4));
        device_->setTexture(0, source);
        device_->setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
        device_->setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
        // Pixel centres sit at whole coordinates. Pixel 0 is 0.5 into a quad 4 wide, so u is
        // 0.125, the centre of texel 0; pixel 3 gets 0.875, the centre of texel 3.
        drawTriangles(quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF));
        auto pixels = device_->readPixels({0, 0, 4, 4});
        // For x = 2, y = 1 the expected colour is 0xFFC83C78: red 200, green 60, blue 120. A shift
        // by one texel or a flip would change it.
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                EXPECT_EQ(pixelAt(pixels, 4, x, y), 0xFFC80000u | (y * 60) << 8 | x * 60) << x << "," << y;
    }
}

// The default culling drops triangles wound counter-clockwise on screen and
// keeps clockwise ones, in both kinds of target; Cw and None as named.
TEST_F(RenderTargetTest, CullingFollowsTheWindingOnScreen)
{
    struct Case
    {
        Cull mode;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    // The mode names the winding that is dropped, so Ccw leaves the clockwise triangle and Cw the
    // other one.
    const Case cases[] = {{Cull::Ccw, true, false}, {Cull::Cw, false, true}, {Cull::None, true, true}};
    auto target = makeTarget(16, 16);
    for (bool toTexture : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(toTexture ? "texture" : "back buffer") + " cull " +
                         std::to_string(static_cast<int>(c.mode)));
            device_->setRenderTarget(0, toTexture ? target->getSurfaceLevel(0) : device_->getBackBuffer());
            device_->setViewport({0, 0, 16, 16, 0.0f, 1.0f});
            // Clearing depth is not needed: the triangles lie at depth 0, which passes the default
            // LessEqual test against any stored depth from 0 to 1.
            device_->clear(ClearFlag::Target, Black, 1.0f, 0);
            device_->setTransform(TransformState::Projection, pixelProjection(16, 16));
            device_->setRenderState(RenderState::CullMode, static_cast<uint32_t>(c.mode));
            drawUntextured();
            // Left triangle clockwise on screen (y down), right one counter-clockwise.
            drawTriangles({{0, 0, 0, Red, 0, 0},
                           {8, 0, 0, Red, 0, 0},
                           {0, 16, 0, Red, 0, 0},
                           {8, 0, 0, Red, 0, 0},
                           {8, 16, 0, Red, 0, 0},
                           {16, 0, 0, Red, 0, 0}});
            auto pixels = device_->readPixels({0, 0, 16, 16});
            // Each probe lies well inside one triangle: at y = 1 the left one reaches x = 7.5 and
            // the right one spans 8 to 15.5.
            EXPECT_EQ(pixelAt(pixels, 16, 1, 1) == Red, c.clockwiseDrawn);
            EXPECT_EQ(pixelAt(pixels, 16, 14, 1) == Red, c.counterClockwiseDrawn);
        }
}

// Projected depth runs 0..1: a nearer quad drawn first hides a farther one.
TEST_F(RenderTargetTest, DepthRangeIsZeroToOne)
{
    // Depth must be cleared to the far value 1, or the first quad could be rejected by what the
    // buffer held before.
    device_->clear(ClearFlag::Target | ClearFlag::ZBuffer, Black, 1.0f, 0);
    device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));
    drawUntextured();
    // The projection passes z through unchanged, so these values are the depths themselves. Green
    // at 0.1 passes against 1, red at 0.9 fails against 0.1 everywhere, and blue at 0.05 passes on
    // the left half.
    drawTriangles(quad(0, 0, Width, Height, 0xFF00FF00, 0.1f));
    drawTriangles(quad(0, 0, Width, Height, Red, 0.9f));
    drawTriangles(quad(0, 0, Width / 2, Height, 0xFF0000FF, 0.05f));
    auto pixels = device_->readPixels({0, 0, Width, Height});
    EXPECT_EQ(pixelAt(pixels, Width, Width - 1, 0), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(pixels, Width, 0, 0), 0xFF0000FFu);
}

// Each of the six faces is bound, cleared and read back in turn; nothing is drawn.
TEST_F(RenderTargetTest, CubeFacesAreRenderTargets)
{
    auto cube = device_->createCubeTexture(8, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(cube);
    // One depth surface of the same size as a face serves all six, and is set again after each
    // change of target.
    auto depth = device_->createDepthStencilSurface(8, 8, Format::D16);
    ASSERT_TRUE(depth);
    for (uint32_t face = 0; face < 6; ++face)
    {
        ASSERT_EQ(device_->setRenderTarget(0, cube->getCubeMapSurface(static_cast<CubeFace>(face), 0)), Result::Ok);
        ASSERT_EQ(device_->setDepthStencilSurface(depth), Result::Ok);
        // The blue value differs for each face, from 0 to 200, so a clear that missed its face
        // would show up. Face 3, for example, gives 0xFF000078.
        device_->clear(ClearFlag::Target | ClearFlag::ZBuffer, 0xFF000000 | face * 40, 1.0f, 0);
        auto pixels = device_->readPixels({0, 0, 8, 8});
        EXPECT_EQ(pixelAt(pixels, 8, 7, 7), 0xFF000000u | face * 40);
    }
}
}
}
