/*
 * Draws one quad with an XML material and compares a pixel of it with a colour worked out on the
 * CPU from the texture, the vertex colour and the background. A test passes a fragment to draw,
 * which wraps it into a document for drawDocument; that parses, clears, applies the material,
 * draws and reads back. The helpers stage, mix and rgb build the sampler XML and the expected
 * colours, and sameColour compares them with a small tolerance. The material code remembers its
 * current material between calls, so the fixture makes it forget around each drawing.
 */
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/material_xml_dx.h"
#include "engine/internals/engine_dx/tests/material_test_view.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "platform/gpu/device.h"
#include "platform/gpu/tests/gpu_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace Gpu = Platform::Gpu;
using Gpu::Testing::Vertex;

namespace
{

// The tests repeat these channels as br, bg and bb, so both places have to change together.
constexpr std::uint32_t Background = 0xFF204060;
// Three different channels, so a swapped pair would show. The tests repeat them as tr, tg, tb and
// ta.
constexpr std::uint32_t TextureColour = 0x80C08040; // alpha 0x80
// Opaque, so a stage that weighs by the vertex alpha takes its first argument whole.
constexpr std::uint32_t VertexColour = 0xFF8080FF;
constexpr int Size = 8;

// Draws an 8 by 8 quad of a solid texture and a vertex colour over a cleared
// background with a material and reads the centre pixel back as ARGB.
class MaterialDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every state back to its default, whatever earlier tests left.
        Gpu::Device& device = RenderTestWorld::device();
        device.reset(device.presentParameters());
        // The reset bypasses the material code. If that still took an earlier material for
        // current, it could keep stage states that the device has lost.
        MaterialXmlDX::forgetCurrentMaterial();
        // All four texels are equal, so the result does not depend on texture coordinates or
        // filtering.
        texture_ =
            RenderTestWorld::makeTexture("solid", 2, 2, [](std::uint32_t, std::uint32_t) { return TextureColour; });
    }

    // Culling is off so that the winding of the quad's triangles cannot hide it. Without a texture
    // argument the solid one is used.
    std::uint32_t draw(const std::string& body, std::uint32_t vertexColour = VertexColour, Texture* texture = nullptr)
    {
        return drawDocument("<material><culling enabled=\"false\"/>" + body + "</material>", vertexColour, texture);
    }

    std::uint32_t drawDocument(const std::string& xml, std::uint32_t vertexColour, Texture* texture)
    {
        auto material = MaterialXmlDX::create(CrcString("/materials/drawing"),
                                              reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
        // EXPECT and a return of 0, because ASSERT works only in functions returning void. The
        // failure is recorded and the remaining cases of a table still run.
        EXPECT_TRUE(material) << xml;
        if (!material)
            return 0;

        Gpu::Device& device = RenderTestWorld::device();
        device.setRenderTarget(0, device.getBackBuffer());
        device.setDepthStencilSurface(device.getDepthStencilSurface());
        // The clear gives blending a known destination; the material sets its own blend state
        // afterwards.
        device.setRenderState(Gpu::RenderState::AlphaBlendEnable, 0);
        device.clear(Gpu::ClearFlag::Target | Gpu::ClearFlag::ZBuffer, Background, 1.0f, 0);

        MaterialParams params;
        // Bound under the parameter that the id textureDiffuse in the XML from stage refers to.
        params.setTexture(MaterialParams::TextureDiffuse, (texture ? texture : texture_.get())->createInst().get());
        RenderParams renderParams;
        renderParams.params = &params;
        // preProcess applies the states that belong to the material, then setupObject binds what
        // belongs to the object, here the texture from renderParams.
        material->preProcess(view_);
        material->setupObject(renderParams);

        const Gpu::Viewport& viewport = device.getViewport();
        device.setTransform(Gpu::TransformState::World, Gpu::Matrix::identity());
        device.setTransform(Gpu::TransformState::View, Gpu::Matrix::identity());
        device.setTransform(Gpu::TransformState::Projection,
                            Gpu::Testing::pixelProjection(viewport.width, viewport.height));
        // Texture coordinates run from 0 to 1 over 8 pixels, so the pixel read at (4, 4) falls in
        // the last texel of a 2 by 2 picture, not the first.
        const std::vector<Vertex> quad = {{0, 0, 0.5f, vertexColour, 0, 0},    {Size, 0, 0.5f, vertexColour, 1, 0},
                                          {0, Size, 0.5f, vertexColour, 0, 1}, {0, Size, 0.5f, vertexColour, 0, 1},
                                          {Size, 0, 0.5f, vertexColour, 1, 0}, {Size, Size, 0.5f, vertexColour, 1, 1}};
        auto buffer = device.createVertexBuffer(std::uint32_t(quad.size() * sizeof(Vertex)), Gpu::Usage::WriteOnly,
                                                Gpu::Testing::vertexFvf, Gpu::Pool::Managed);
        void* data = nullptr;
        buffer->lock(0, 0, &data, 0);
        std::memcpy(data, quad.data(), quad.size() * sizeof(Vertex));
        buffer->unlock();
        device.setFvf(Gpu::Testing::vertexFvf);
        device.setStreamSource(buffer, 0, sizeof(Vertex));
        device.drawPrimitive(Gpu::PrimitiveType::TriangleList, 0, 2);

        // One pixel, as the right and bottom edges are exclusive.
        const std::vector<std::uint8_t> pixels = device.readPixels(Gpu::PixelRect{4, 4, 5, 5});
        // The next drawing then sets all its stage states anew instead of building on those of
        // this material, which is destroyed on return.
        MaterialXmlDX::forgetCurrentMaterial();
        return Gpu::Testing::pixelAt(pixels, 1, 0, 0);
    }

    MaterialTestView view_;
    boost::intrusive_ptr<Texture> texture_;
};

int channel(std::uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xFF);
}

// Colour channels within 3 of each other (alpha of the back buffer is not compared).
::testing::AssertionResult sameColour(std::uint32_t actual, std::uint32_t expected)
{
    // Blue, green and red; shift 24, the alpha, is left out.
    for (int shift : {0, 8, 16})
    {
        // The limit is inclusive: a difference of 3 passes, 4 fails. It absorbs the rounding in
        // the integer sums of the expected colours.
        if (std::abs(channel(actual, shift) - channel(expected, shift)) > 3)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " instead of 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// Weighs a by alpha and b by the rest, with alpha from 0 to 255; adding 127 rounds to the nearest
// value. mix(0xC0, 0x20, 0x80) is (192 * 128 + 32 * 127 + 127) / 255 = 112.
int mix(int a, int b, int alpha)
{
    return (a * alpha + b * (255 - alpha) + 127) / 255;
}

// Clamps each channel as the device saturates its results, so callers can pass raw sums: 0xC0 +
// 0x80 = 320 becomes 255, and 0x40 - 0xFF becomes 0.
std::uint32_t rgb(int r, int g, int b)
{
    const auto clamp = [](int v) { return std::uint32_t(std::clamp(v, 0, 255)); };
    return 0xFF000000u | (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

// A single sampler on channel 0. Point filters without mip levels make the pixel show one texel,
// not a blend of neighbours.
std::string stage(const std::string& combine, const std::string& args)
{
    return "<samplers><sampler channel=\"0\"><combine " + combine + "/><args>" + args +
           "</args><texture id=\"textureDiffuse\"><filter min=\"point\" max=\"point\" mip=\"none\"/></texture>"
           "</sampler></samplers>";
}

// Passes the texture's colour and alpha on unchanged, so later blending and alpha tests work with
// alpha 0x80.
const std::string ReplaceTexture =
    stage("color=\"replace\" alpha=\"replace\"", "<color arg1=\"texture\"/><alpha arg1=\"texture\"/>");

} // namespace

TEST_F(MaterialDrawingTest, BlendModes)
{
    // The channels of TextureColour, then those of Background.
    const int tr = 0xC0, tg = 0x80, tb = 0x40, ta = 0x80;
    const int br = 0x20, bg = 0x40, bb = 0x60;
    struct Case
    {
        const char* blend;
        std::uint32_t expected;
    };
    // Source is the texture, destination the cleared background. In red, one plus one gives 192 +
    // 32 = 224, destcolor with zero multiplies to 192 * 32 / 255 = 24, and srcalpha with one gives
    // 96 + 32 = 128.
    const Case cases[] = {
        {"enabled=\"false\"", rgb(tr, tg, tb)},
        {"enabled=\"true\" srcfactor=\"srcalpha\" destfactor=\"invsrcalpha\"",
         rgb(mix(tr, br, ta), mix(tg, bg, ta), mix(tb, bb, ta))},
        {"enabled=\"true\" srcfactor=\"one\" destfactor=\"one\"", rgb(tr + br, tg + bg, tb + bb)},
        {"enabled=\"true\" srcfactor=\"zero\" destfactor=\"one\"", rgb(br, bg, bb)},
        {"enabled=\"true\" srcfactor=\"destcolor\" destfactor=\"zero\"",
         rgb(tr * br / 255, tg * bg / 255, tb * bb / 255)},
        {"enabled=\"true\" srcfactor=\"srccolor\" destfactor=\"zero\"",
         rgb(tr * tr / 255, tg * tg / 255, tb * tb / 255)},
        {"enabled=\"true\" srcfactor=\"srcalpha\" destfactor=\"one\"",
         rgb(tr * ta / 255 + br, tg * ta / 255 + bg, tb * ta / 255 + bb)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameColour(draw(ReplaceTexture + "<alphablend " + std::string(c.blend) + "/>"), c.expected))
            << c.blend;
}

TEST_F(MaterialDrawingTest, TextureStageOperations)
{
    const int tr = 0xC0, tg = 0x80, tb = 0x40, ta = 0x80;
    const int dr = 0x80, dg = 0x80, db = 0xFF, da = 0xFF;
    // Each channel is shifted from 0..1 to -0.5..0.5, and four times the sum of the products goes
    // to all three channels. Here blue dominates with about -0.25 * 0.5, so the sum is near -0.5
    // and clamps to black.
    const auto dot = [&] {
        const float d =
            4.0f * ((tr / 255.0f - 0.5f) * (dr / 255.0f - 0.5f) + (tg / 255.0f - 0.5f) * (dg / 255.0f - 0.5f) +
                    (tb / 255.0f - 0.5f) * (db / 255.0f - 0.5f));
        const int v = int(std::lround(std::clamp(d, 0.0f, 1.0f) * 255.0f));
        return rgb(v, v, v);
    };
    // White with alpha 0x40: the colour serves the constant case, the alpha is the weight in the
    // interpolate case.
    const std::string fixed = "<constant type=\"fixedrgb\"><fixedrgb value=\"40FFFFFF\"/></constant>";
    struct Case
    {
        const char* what;
        std::string material;
        std::uint32_t expected;
    };
    // Interpolating red by the constant's alpha gives mix(192, 128, 64) = 144. On the first stage
    // the previous value is the vertex colour, whose alpha of 0xFF selects the texture alone. The
    // add-alpha case gives 96 + 128 = 224 in red.
    const Case cases[] = {
        {"replace", ReplaceTexture, rgb(tr, tg, tb)},
        {"replace the vertex colour", stage("color=\"replace\"", "<color arg1=\"color\"/>"), rgb(dr, dg, db)},
        {"modulate", stage("color=\"modulate\"", "<color arg1=\"texture\" arg2=\"color\"/>"),
         rgb(tr * dr / 255, tg * dg / 255, tb * db / 255)},
        {"add", stage("color=\"add\"", "<color arg1=\"texture\" arg2=\"color\"/>"), rgb(tr + dr, tg + dg, tb + db)},
        {"subtract", stage("color=\"subtract\"", "<color arg1=\"texture\" arg2=\"color\"/>"),
         rgb(tr - dr, tg - dg, tb - db)},
        {"inverted texture", stage("color=\"replace\"", "<color arg1=\"inv_texture\"/>"),
         rgb(255 - tr, 255 - tg, 255 - tb)},
        {"constant", fixed + stage("color=\"replace\"", "<color arg1=\"constant\"/>"), rgb(255, 255, 255)},
        {"interpolate by the constant's alpha",
         fixed + stage("color=\"interpolate\"", "<color arg1=\"texture\" arg2=\"color\"/>"),
         rgb(mix(tr, dr, 0x40), mix(tg, dg, 0x40), mix(tb, db, 0x40))},
        {"interpolate by the previous alpha",
         stage("color=\"interpolate_prevalpha\"", "<color arg1=\"texture\" arg2=\"color\"/>"),
         rgb(mix(tr, dr, da), mix(tg, dg, da), mix(tb, db, da))},
        {"dot", stage("color=\"dot\"", "<color arg1=\"texture\" arg2=\"color\"/>"), dot()},
        {"modulate colour add alpha",
         stage("color=\"modulate_color_add_alpha\"", "<color arg1=\"texture\" arg2=\"color\"/>"),
         rgb(tr * dr / 255 + ta, tg * dg / 255 + ta, tb * db / 255 + ta)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameColour(draw(c.material), c.expected)) << c.what;
}

TEST_F(MaterialDrawingTest, AlphaOperationsFeedTheBlending)
{
    // The back buffer's alpha is not compared, so blending turns the stage's alpha into a visible
    // mix of texture and background.
    const std::string blend = "<alphablend enabled=\"true\" srcfactor=\"srcalpha\" destfactor=\"invsrcalpha\"/>";
    const int tr = 0xC0, tg = 0x80, tb = 0x40;
    const int br = 0x20, bg = 0x40, bb = 0x60;
    // alpha is the value the operation should give. Modulate: 128 * 128 / 255 = 64. Subtract: 128
    // minus the inverted 127 leaves 1. Interpolate weighs the vertex alpha against the constant's
    // by the texture's: about 64 + 127 = 191, as the constant is opaque white when none is given.
    struct Case
    {
        const char* what;
        const char* operation;
        const char* args;
        int alpha;
    };
    // Texture alpha 0x80, vertex alpha 0x80.
    const Case cases[] = {
        {"texture alpha", "replace", "arg1=\"texture\"", 0x80},
        {"inverted texture alpha", "replace", "arg1=\"inv_texture\"", 0x7F},
        {"modulated by the vertex alpha", "modulate", "arg1=\"texture\" arg2=\"color\"", 0x40},
        {"added", "add", "arg1=\"texture\" arg2=\"color\"", 0xFF},
        {"subtracted", "subtract", "arg1=\"texture\" arg2=\"inv_color\"", 0x01},
        {"interpolated", "interpolate", "arg0=\"texture\" arg1=\"color\" arg2=\"constant\"", 0xC0},
    };
    for (const Case& c : cases)
    {
        const std::string combine = std::string("color=\"replace\" alpha=\"") + c.operation + "\"";
        const std::string args = std::string("<color arg1=\"texture\"/><alpha ") + c.args + "/>";
        // The vertex alpha drops to 0x80 here; with an opaque vertex, modulate would look just
        // like replace.
        const std::uint32_t drawn = draw(stage(combine, args) + blend, 0x808080FFu);
        EXPECT_TRUE(sameColour(drawn, rgb(mix(tr, br, c.alpha), mix(tg, bg, c.alpha), mix(tb, bb, c.alpha)))) << c.what;
    }
}

TEST_F(MaterialDrawingTest, AlphaTestDropsFragments)
{
    // The texture's alpha is 128: greater than 64, so the quad is drawn, but not greater than 200,
    // so the cleared background stays.
    const std::uint32_t kept = draw(ReplaceTexture + "<alphatest enabled=\"true\" func=\"greater\" ref=\"64\"/>");
    const std::uint32_t dropped = draw(ReplaceTexture + "<alphatest enabled=\"true\" func=\"greater\" ref=\"200\"/>");
    EXPECT_TRUE(sameColour(kept, rgb(0xC0, 0x80, 0x40)));
    EXPECT_TRUE(sameColour(dropped, Background));
}

TEST_F(MaterialDrawingTest, MissingPictureDrawsTheDefaultTexture)
{
    boost::intrusive_ptr<Texture> missing = TextureMan::instance()->loadResource("/textures/no_such_picture");
    // The load still returns a texture; it shares the core of the default resource.
    ASSERT_EQ(missing->getCurrentCore(), TextureMan::instance()->getDefaultResourceCore());
    // Players see the default picture as transparent black.
    EXPECT_TRUE(sameColour(draw(ReplaceTexture, VertexColour, missing.get()), 0xFF000000u));
    // The first drawing shows only that the colour is black. Blended by its own alpha the picture
    // leaves the background alone, which proves the alpha is 0.
    EXPECT_TRUE(sameColour(draw(ReplaceTexture + "<alphablend enabled=\"true\" srcfactor=\"srcalpha\" "
                                                 "destfactor=\"invsrcalpha\"/>",
                                VertexColour, missing.get()),
                           Background));
}

// The game's gray materials over a picture whose first texel differs from
// the one drawn: each stage that reads the picture reads it where the quad is.
TEST_F(MaterialDrawingTest, GrayMaterialsGrayTheTexelsUnderTheQuad)
{
    const int r = 0xC0, g = 0x80, b = 0x40;
    // Only texel (0, 0) is black. A stage that read the picture at coordinate 0 instead of under
    // the quad would bring that black into the result.
    const boost::intrusive_ptr<Texture> picture = RenderTestWorld::makeTexture(
        "gray_picture", 2, 2, [](std::uint32_t x, std::uint32_t y) { return x + y == 0 ? 0xFF000000u : 0xFFC08040u; });
    // 57.4 + 75.1 + 7.3 rounds to 140. The half gray material is then expected at the middle
    // between colour and gray: 166, 134 and 102.
    const int luminance = int(std::lround(0.299f * r + 0.587f * g + 0.114f * b));
    struct Case
    {
        const char* file;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"/materials/quad_tex_grayscale.mat", rgb(luminance, luminance, luminance)},
        {"/materials/quad_tex_half_gray.mat", rgb((r + luminance) / 2, (g + luminance) / 2, (b + luminance) / 2)},
    };
    for (const Case& c : cases)
    {
        std::size_t size = 0;
        const std::unique_ptr<std::uint8_t[]> bytes = PhysFsExt::bufferFromFile(c.file, size);
        ASSERT_TRUE(bytes) << c.file;
        // The file is a whole document, so it goes to drawDocument without the wrapping of draw.
        // White vertices leave the picture's colour as it is where a stage multiplies by them.
        EXPECT_TRUE(sameColour(
            drawDocument(std::string(reinterpret_cast<const char*>(bytes.get()), size), 0xFFFFFFFFu, picture.get()),
            c.expected))
            << c.file;
    }
}
