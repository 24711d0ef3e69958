// Draws take cheaper ways (blending off, nearest texels) only where the
// pixels stay the same: everywhere else they blend and filter as the states say.
#include "platform/gpu/tests/gpu_test_support.h"

#include <epoxy/gl.h>

namespace Platform::Gpu::Testing
{
namespace
{
constexpr uint32_t Size = 4;
// Opaque blue in ARGB order. Both texel colours differ from it in every channel, so a draw that
// fails to blend shows plainly in the pixels read back.
constexpr uint32_t Backdrop = 0xFF0000FF;
constexpr uint32_t Texel = 0xFFC04020;
// The same red, green and blue as Texel with an alpha of 128. Drawn without blending it would look
// exactly like Texel, so only the mix with the backdrop tells the two apart.
constexpr uint32_t HalfSeenTexel = 0x80C04020;

uint32_t value(TextureOp op)
{
    return static_cast<uint32_t>(op);
}

class ShortcutDrawingTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the lines after it already use device_.
        DeviceFixture::SetUp();
        device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));
        // As 2D pictures are drawn: texture times colour, alpha over what is there.
        device_->setTextureStageState(0, TextureStageState::ColorOp, value(TextureOp::Modulate));
        device_->setTextureStageState(0, TextureStageState::AlphaOp, value(TextureOp::Modulate));
        device_->setTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
        device_->setRenderState(RenderState::AlphaBlendEnable, 1);
        device_->setRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
        device_->setRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
        // Linear filtering is asked for here and never changed by a test, so any nearest filter
        // found later is the device's own choice.
        for (SamplerState filter : {SamplerState::MinFilter, SamplerState::MagFilter})
            device_->setSamplerState(0, filter, static_cast<uint32_t>(TextureFilter::Linear));
        // Clamping keeps the edge columns from mixing with the opposite side of the picture, which
        // would turn a black edge beside a white one grey.
        for (SamplerState address : {SamplerState::AddressU, SamplerState::AddressV})
            device_->setSamplerState(0, address, static_cast<uint32_t>(TextureAddress::Clamp));
    }

    std::shared_ptr<Texture> texture(uint32_t width, uint32_t height, uint32_t argb)
    {
        auto made = device_->createTexture(width, height, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
        EXPECT_TRUE(made);
        // EXPECT_TRUE does not leave the function, so a failed creation still gets here and must
        // not be dereferenced.
        if (made)
            fill(*made, {0, 0, width, height}, argb);
        return made;
    }

    // Writes one colour into an area whose right and bottom are exclusive: {1, 0, 2, 1} is the
    // single texel at column 1, row 0. The asserts leave only this helper, not the calling test.
    static void fill(Texture& texture, const PixelRect& area, uint32_t argb)
    {
        LockedRect locked;
        ASSERT_EQ(texture.lockRect(0, locked, &area, 0), Result::Ok);
        // Rows are stepped by the lock's pitch, not by the area's width, since a locked part of a
        // texture can have rows further apart than its own texels fill.
        for (uint32_t row = 0; row < area.height(); ++row)
            for (uint32_t column = 0; column < area.width(); ++column)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(row) * locked.pitch + size_t(column) * 4, &argb,
                            4);
        ASSERT_EQ(texture.unlockRect(0), Result::Ok);
    }

    // The texture over the backdrop at the top left, `scale` pixels a texel,
    // moved right by `shift` pixels; the pixels of its first row.
    std::vector<uint32_t> draw(const std::shared_ptr<BaseTexture>& picture, uint32_t colour, float scale = 1,
                               float shift = 0)
    {
        // A test may have left a texture as the render target, even the very picture drawn here,
        // so each draw goes back to the back buffer first.
        device_->setRenderTarget(0, device_->getBackBuffer());
        device_->clear(ClearFlag::Target, Backdrop, 1.0f, 0);
        device_->setTexture(0, picture);
        // Pixel centres lie on whole coordinates, so edges at -0.5 and Size * scale - 0.5 put
        // texel centres on pixel centres at scale 1: the quad runs from -0.5 to 3.5 and covers
        // pixels 0 to 3. A shift of 0.5 puts pixel centres on the borders between texels instead.
        const float edge = Size * scale - 0.5f;
        drawTriangles(quad(shift - 0.5f, -0.5f, shift + edge, edge, colour));
        // One row of the full target width is read, so the result also holds backdrop pixels to
        // the right of a small quad.
        const std::vector<uint8_t> pixels = device_->readPixels({0, 0, Width, 1});
        std::vector<uint32_t> row;
        for (uint32_t x = 0; x < Width; ++x)
            row.push_back(pixelAt(pixels, Width, x, 0));
        return row;
    }

    // The colour over the backdrop by its alpha, opaque.
    static uint32_t over(uint32_t argb)
    {
        // Source alpha blending worked out in whole numbers, with 127 added to round to nearest.
        // For HalfSeenTexel alpha is 128, and blue gives (32 * 128 + 255 * 127 + 127) / 255 = 143,
        // green 32 and red 96, so the result is 0xFF60208F.
        const uint32_t alpha = argb >> 24;
        uint32_t result = 0xFF000000;
        for (int shift : {0, 8, 16})
        {
            const uint32_t source = (argb >> shift) & 0xFF;
            const uint32_t backdrop = (Backdrop >> shift) & 0xFF;
            result |= ((source * alpha + backdrop * (255 - alpha) + 127) / 255) << shift;
        }
        return result;
    }

    static void expectNear(uint32_t pixel, uint32_t expected)
    {
        // Each colour channel may be off by one, as the device may round a blend differently from
        // over(). Alpha is not compared.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(double((pixel >> shift) & 0xFF), double((expected >> shift) & 0xFF), 1.0)
                << std::hex << pixel << " instead of " << expected;
    }
};

TEST_F(ShortcutDrawingTest, BlendsWhereverATexelOrTheColourIsNotWhole)
{
    // Drawing the opaque picture once before changing it matters: a decision to leave blending off
    // that outlived the change would show in the next draw.
    auto picture = texture(Size, Size, Texel);
    expectNear(draw(picture, 0xFFFFFFFF)[1], Texel);

    {
        SCOPED_TRACE("a texel made half seen after the picture was drawn opaque");
        // Only one texel changes, so its neighbour in row[0] must still come out as before while
        // row[1] blends.
        fill(*picture, {1, 0, 2, 1}, HalfSeenTexel);
        const std::vector<uint32_t> row = draw(picture, 0xFFFFFFFF);
        expectNear(row[0], Texel);
        expectNear(row[1], over(HalfSeenTexel));
    }
    SCOPED_TRACE("an opaque picture drawn half seen");
    // Here the alpha comes from the vertex colour. White at alpha 128 times an opaque texel gives
    // the same colour and alpha as HalfSeenTexel, hence the same expected value.
    expectNear(draw(texture(Size, Size, Texel), 0x80FFFFFF)[2], over(HalfSeenTexel));
}

TEST_F(ShortcutDrawingTest, BlendsWhatWasDrawnIntoATexture)
{
    // The target is a default pool render target, so its first texels are written to a system
    // memory texture and copied over with updateTexture().
    auto source = device_->createTexture(Size, Size, 1, Usage::None, Format::A8R8G8B8, Pool::SystemMem);
    auto target = device_->createTexture(Size, Size, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(source && target);
    fill(*source, {0, 0, Size, Size}, Texel);
    ASSERT_EQ(device_->updateTexture(*source, *target), Result::Ok);
    expectNear(draw(target, 0xFFFFFFFF)[0], Texel);

    // Clearing the texture as a render target changes its alpha without any upload. What the
    // upload proved about opaque texels must no longer count, or the last draw would skip
    // blending.
    ASSERT_EQ(device_->setRenderTarget(0, target->getSurfaceLevel(0)), Result::Ok);
    device_->clear(ClearFlag::Target, HalfSeenTexel, 1.0f, 0);
    expectNear(draw(target, 0xFFFFFFFF)[0], over(HalfSeenTexel));
}

TEST_F(ShortcutDrawingTest, FiltersWhereverTexelsDoNotMeetPixelCentres)
{
    // Black and white columns: a filtered pixel between them is grey.
    auto stripes = texture(Size, Size, 0xFF000000);
    fill(*stripes, {1, 0, 2, Size}, 0xFFFFFFFF);
    fill(*stripes, {3, 0, 4, Size}, 0xFFFFFFFF);
    // Blue alone is enough, as the stripes are black and white. The wide margins accept any real
    // mix but neither pure colour, which is all that nearest sampling could return.
    const auto grey = [](uint32_t pixel) {
        const uint32_t blue = pixel & 0xFF;
        return blue > 32 && blue < 224;
    };

    std::vector<uint32_t> row = draw(stripes, 0xFFFFFFFF);
    for (uint32_t x = 0; x < Size; ++x)
        expectNear(row[x], x % 2 == 0 ? 0xFF000000 : 0xFFFFFFFF);
    EXPECT_TRUE(grey(draw(stripes, 0xFFFFFFFF, 1, 0.5f)[1])) << "texels half a pixel aside";
    // At two pixels a texel, the centre of pixel 2 falls at 2.5 / 2 = 1.25 texels, between the
    // centres at 0.5 and 1.5. Filtering gives three quarters white, about 191, where nearest would
    // give 255.
    EXPECT_TRUE(grey(draw(stripes, 0xFFFFFFFF, 2)[2])) << "texels two pixels wide";

    // With all texels alike, filtering cannot change a pixel even when stretched. Once column 0
    // turns black, pixel 1 lies at 0.75 texels and becomes about a quarter white, 64.
    auto plain = texture(Size, Size, 0xFFFFFFFF);
    expectNear(draw(plain, 0xFFFFFFFF, 2)[3], 0xFFFFFFFF);
    fill(*plain, {0, 0, 1, Size}, 0xFF000000);
    EXPECT_TRUE(grey(draw(plain, 0xFFFFFFFF, 2)[1])) << "a plain picture given a black column";
}

// What the last draw left the context with: blending on, and the filter of
// stage 0's sampler.
struct DrawnStates
{
    bool blending;
    GLint filter;
};

DrawnStates drawnStates()
{
    GLint unit = 0;
    // The sampler binding belongs to the active texture unit, so unit 0 is selected for the query
    // and the former unit put back, leaving the context as the device had it.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    GLint sampler = 0;
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glActiveTexture(static_cast<GLenum>(unit));
    // If no sampler object is bound, the query fails and leaves 0, which equals neither filter the
    // test expects.
    GLint filter = 0;
    glGetSamplerParameteriv(static_cast<GLuint>(sampler), GL_TEXTURE_MIN_FILTER, &filter);
    return {glIsEnabled(GL_BLEND) == GL_TRUE, filter};
}

TEST_F(ShortcutDrawingTest, OnlyLargeDrawsTurnBlendingAndFilteringOff)
{
    // An opaque picture laid texel for texel, which either way gives the same pixels.
    constexpr uint32_t Least = 512;
    // Ties the table to the device's own threshold: 512 * 512 is 262144 pixels, while 511 * 511 is
    // 261121 and must stay below it. A changed threshold stops the build here instead of making
    // the cases meaningless.
    static_assert(Least * Least == Device::ShortcutLeastPixels);
    struct Case
    {
        const char* name;
        uint32_t size;
        bool blending;
        GLint filter;
    };
    const Case cases[] = {
        {"a small picture", Size, true, GL_LINEAR},
        {"a picture a texel narrower than the least", Least - 1, true, GL_LINEAR},
        {"a picture of the least", Least, false, GL_NEAREST},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Dividing by Size undoes the factor in draw(), so the quad is as many pixels wide as the
        // picture has texels: 512 / 4 = 128 and 4 * 128 = 512.
        const std::vector<uint32_t> row = draw(texture(c.size, c.size, Texel), 0xFFFFFFFF, float(c.size) / Size);
        expectNear(row[1], Texel);
        // The pixels are the same with either path, so the context's states are what shows which
        // one was taken. They have to be read before another draw replaces them.
        const DrawnStates states = drawnStates();
        EXPECT_EQ(states.blending, c.blending);
        EXPECT_EQ(states.filter, c.filter);
    }
}
}
}
