/*
 * Describes draws to DrawGeometry as raw vertex bytes with a layout, a transform and a target
 * rectangle, and compares what it works out with known answers. Most tests need no device: they
 * ask whether texels fall on pixel centres, whether the colours are opaque and how many pixels are
 * covered, and expect false or no value when the data runs out. PixelsReadingTest does use the
 * device: it draws the same vertices before and after changing some texels, and every pixel that
 * differs must lie in the rectangle DrawGeometry gave.
 */
#include "platform/gpu/tests/gpu_test_support.h"

#include "platform/gpu/draw_geometry.h"

namespace Platform::Gpu::Testing
{
namespace
{
constexpr uint32_t TargetSize = 8;
constexpr uint32_t TextureWidth = 4;
constexpr uint32_t TextureHeight = 2;

// A vertex that carries its own world-view-projection.
struct BatchedVertex
{
    // The order matters: the layout for the vertex format with WorldViewProjection is read over
    // these bytes, with the size of the whole struct as the stride.
    Vertex vertex;
    Matrix transform;
};

template <typename V>
std::span<const uint8_t> bytesOf(const std::vector<V>& vertices)
{
    // A view, not a copy: the vector must stay alive and unchanged in size while a DrawGeometry
    // built on it is in use.
    return {reinterpret_cast<const uint8_t*>(vertices.data()), vertices.size() * sizeof(V)};
}

// Two triangles over a pixel rectangle, texture coordinates from (u0, v0) to (u1, v1).
std::vector<Vertex> quad(float left, float top, float right, float bottom, float u0 = 0, float u1 = 1, float v0 = 0,
                         float v1 = 1, uint32_t colour = 0xFFFFFFFF)
{
    const Vertex a{left, top, 0, colour, u0, v0};
    const Vertex b{right, top, 0, colour, u1, v0};
    const Vertex c{left, bottom, 0, colour, u0, v1};
    const Vertex d{right, bottom, 0, colour, u1, v1};
    // Indices 1 and 4 are both the top right corner, 2 and 3 both the bottom left. A test that
    // alters a shared corner has to alter both copies to keep the two triangles joined.
    return {a, b, c, c, b, d};
}

// The texture's texels one for one, the top-left texel's centre on pixel (x, y).
std::vector<Vertex> texelsAt(float x, float y)
{
    // Pixel centres lie half a pixel in from pixel edges. For (2, 1) the quad runs from (1.5, 0.5)
    // to (5.5, 2.5), four pixels by two for four texels by two.
    return quad(x - 0.5f, y - 0.5f, x - 0.5f + TextureWidth, y - 0.5f + TextureHeight);
}

bool onPixelCentres(const std::vector<Vertex>& vertices, const Matrix& transform)
{
    const DrawGeometry::Vertices source{bytesOf(vertices), 0, sizeof(Vertex), *VertexLayout::of(vertexFvf)};
    const DrawGeometry geometry(source, std::nullopt, 0, static_cast<uint32_t>(vertices.size() / 3), transform,
                                {0, 0, TargetSize, TargetSize});
    return geometry.texelsOnPixelCentres(0, TextureWidth, TextureHeight);
}

TEST(DrawGeometryTest, TellsTexelsLaidOnPixelsOneForOne)
{
    Matrix perspective = pixelProjection(TargetSize, TargetSize);
    perspective.m[2][3] = 1.0f; // w grows with z
    std::vector<Vertex> leaning = texelsAt(2, 1);
    // With the perspective matrix w is 1 + z, so these three vertices get w 1.5 while the others
    // keep 1, and the spacing of the texels is no longer even.
    leaning[0].z = leaning[3].z = leaning[4].z = 0.5f;
    struct Case
    {
        const char* name;
        std::vector<Vertex> vertices;
        Matrix transform;
        bool expected;
    };
    const Matrix flat = pixelProjection(TargetSize, TargetSize);
    // Only a spacing of one pixel per texel with matching centres passes. Stretching lays 4 texels
    // over 8 pixels. Mirroring reverses the order of the texels but keeps their centres on pixels,
    // so it passes. The offset of 0.125 in u is 0.125 * 4 = half a texel, which puts pixel centres
    // on texel edges.
    const Case cases[] = {
        {"texels one for one", texelsAt(2, 1), flat, true},
        {"half a pixel aside", texelsAt(2.5f, 1), flat, false},
        {"half a pixel down", texelsAt(2, 1.5f), flat, false},
        {"stretched across", quad(1.5f, 0.5f, 9.5f, 2.5f), flat, false},
        {"mirrored", quad(1.5f, 0.5f, 5.5f, 2.5f, 1, 0, 1, 0), flat, true},
        {"a texel shifted in the picture", quad(1.5f, 0.5f, 5.5f, 2.5f, 0.125f, 1.125f), flat, false},
        {"the same quad in perspective", leaning, perspective, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(onPixelCentres(c.vertices, c.transform), c.expected);
    }
}

TEST(DrawGeometryTest, EachQuadOfABatchIsCheckedWithItsOwnTransformAndIndices)
{
    const auto batch = [](float secondShift) {
        std::vector<BatchedVertex> vertices;
        const std::vector<Vertex> shape = texelsAt(0, 0);
        for (const float shift : {3.0f, secondShift})
        {
            Matrix moved = Matrix::identity();
            // Row 3 holds the translation, since vectors multiply from the left; the shift is in
            // pixels because it is applied before the projection.
            moved.m[3][0] = shift;
            const Matrix transform = moved * pixelProjection(TargetSize, TargetSize);
            // Corners 3 and 4 of the six repeat 2 and 1, so each quad stores four vertices and a
            // batch eight.
            for (const size_t corner : {0, 1, 2, 5}) // the quad's four corners
                vertices.push_back({shape[corner], transform});
        }
        return vertices;
    };
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    const std::span<const uint8_t> indexBytes{reinterpret_cast<const uint8_t*>(indices.data()), indices.size() * 2};
    const auto onCentres = [&](const std::vector<BatchedVertex>& vertices, uint32_t triangles, int32_t baseVertex) {
        const DrawGeometry::Vertices source{bytesOf(vertices), 0, sizeof(BatchedVertex),
                                            *VertexLayout::of(vertexFvf | Fvf::WorldViewProjection)};
        // The draw's own transform is the identity, so a true answer can only come from the
        // matrices stored in the vertices.
        const DrawGeometry geometry(source, DrawGeometry::Indices{indexBytes, false, baseVertex}, 0, triangles,
                                    Matrix::identity(), {0, 0, TargetSize, TargetSize});
        return geometry.texelsOnPixelCentres(0, TextureWidth, TextureHeight);
    };
    EXPECT_TRUE(onCentres(batch(1.0f), 4, 0));
    EXPECT_FALSE(onCentres(batch(1.5f), 4, 0)) << "the second quad half a pixel aside";
    EXPECT_TRUE(onCentres(batch(1.5f), 2, 0)) << "the first quad alone";
    // Base vertex 6 turns indices 0 to 3 into 6 to 9, but the batch ends at vertex 7. Likewise,
    // the five triangles below need 15 indices and only 12 exist. Either way the answer must be
    // false, without reading past the end.
    EXPECT_FALSE(onCentres(batch(1.0f), 2, 6)) << "vertices past the end of the buffer";
    EXPECT_FALSE(onCentres(batch(1.0f), 5, 0)) << "indices past the end of the buffer";
}

TEST(DrawGeometryTest, TellsWhetherEveryVertexColourIsOpaque)
{
    const auto opaque = [](const std::vector<Vertex>& vertices, uint32_t fvf) {
        const DrawGeometry::Vertices source{bytesOf(vertices), 0, sizeof(Vertex), *VertexLayout::of(fvf)};
        return DrawGeometry(source, std::nullopt, 0, 2, Matrix::identity(), {0, 0, TargetSize, TargetSize})
            .everyDiffuseOpaque();
    };
    std::vector<Vertex> vertices = quad(0, 0, 4, 4);
    EXPECT_TRUE(opaque(vertices, vertexFvf));
    // Alpha 254 instead of 255 at one vertex of the second triangle is enough to make the draw not
    // opaque.
    vertices[4].diffuse = 0xFEFFFFFF;
    EXPECT_FALSE(opaque(vertices, vertexFvf));
    // The bytes still hold the alpha of 254, but this layout has no diffuse, so it must not be
    // taken for a colour.
    EXPECT_TRUE(opaque(vertices, Fvf::Xyz | Fvf::tex(1))) << "without colours the diffuse is opaque white";
}

TEST(DrawGeometryTest, MeasuresThePixelsItsTrianglesCover)
{
    Matrix behind = pixelProjection(TargetSize, TargetSize);
    behind.m[3][3] = -1.0f; // every w below 0
    std::vector<Vertex> leaning = quad(0, 0, 4, 4);
    Matrix perspective = pixelProjection(TargetSize, TargetSize);
    perspective.m[2][3] = 1.0f;                        // w grows with z
    // Dividing by w = 2 draws the right edge towards the centre of the target: it stays at x = 4
    // but shrinks from rows 0 to 4 to rows 2 to 4. The trapezoid covers (4 + 2) / 2 * 4 = 12
    // pixels.
    leaning[1].z = leaning[4].z = leaning[5].z = 1.0f; // the right side twice as far
    struct Case
    {
        const char* name;
        std::vector<Vertex> vertices;
        uint32_t triangles;
        Matrix transform;
        std::optional<double> expected;
    };
    const Matrix flat = pixelProjection(TargetSize, TargetSize);
    // Areas are neither signed nor cut to the target: the mirrored quad still counts 4 * 2 = 8,
    // and the one hanging off the 8 by 8 target its full 20 * 10 = 200. There is no value when w
    // is negative, or when three triangles ask for nine vertices and six exist.
    const Case cases[] = {
        {"a quad", quad(1, 1, 5, 3), 2, flat, 8.0},
        {"a quad mirrored", quad(5, 3, 1, 1), 2, flat, 8.0},
        {"a quad mostly off the target", quad(6, 6, 26, 16), 2, flat, 200.0},
        {"one triangle of it", quad(1, 1, 5, 3), 1, flat, 4.0},
        {"a quad farther on its right", leaning, 2, perspective, 12.0},
        {"behind the eye", quad(1, 1, 5, 3), 2, behind, std::nullopt},
        {"vertices past the end of the buffer", quad(1, 1, 5, 3), 3, flat, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DrawGeometry::Vertices source{bytesOf(c.vertices), 0, sizeof(Vertex), *VertexLayout::of(vertexFvf)};
        const DrawGeometry geometry(source, std::nullopt, 0, c.triangles, c.transform, {0, 0, TargetSize, TargetSize});
        const std::optional<double> covered = geometry.coveredPixels();
        // Stops here on a mismatch, so that the expected value below is read only when there is
        // one.
        ASSERT_EQ(covered.has_value(), c.expected.has_value());
        if (covered)
        {
            EXPECT_NEAR(*covered, *c.expected, 1e-6);
        }
    }
}

// The free quad, which the fixture's own hides.
std::vector<Vertex> texturedQuad(float left, float top, float right, float bottom, float u0 = 0, float u1 = 1,
                                 float v0 = 0, float v1 = 1)
{
    return quad(left, top, right, bottom, u0, u1, v0, v1);
}

class PixelsReadingTest : public DeviceFixture
{
protected:
    // The picture of a texture drawn over the vertices, filtered or not,
    // coordinates wrapping or clamped.
    std::vector<uint8_t> draw(const std::shared_ptr<Texture>& texture, const std::vector<Vertex>& vertices, bool linear,
                              bool wrap)
    {
        device_->setFrameReuse(false);
        device_->beginScene();
        // Without a depth test, the two pictures of a case can differ only through the texture.
        device_->setRenderState(RenderState::ZEnable, 0);
        device_->clear(ClearFlag::Target, Black, 1.0f, 0);
        device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));
        device_->setTexture(0, texture);
        const auto filter = static_cast<uint32_t>(linear ? TextureFilter::Linear : TextureFilter::Point);
        device_->setSamplerState(0, SamplerState::MagFilter, filter);
        device_->setSamplerState(0, SamplerState::MinFilter, filter);
        const auto address = static_cast<uint32_t>(wrap ? TextureAddress::Wrap : TextureAddress::Clamp);
        device_->setSamplerState(0, SamplerState::AddressU, address);
        device_->setSamplerState(0, SamplerState::AddressV, address);
        drawTriangles(vertices);
        device_->endScene();
        return device_->readPixels({0, 0, Width, Height});
    }
};

// Every pixel that changes with a texel lies within the rectangle told for it.
TEST_F(PixelsReadingTest, HoldsEveryPixelATexelChanges)
{
    struct Case
    {
        const char* name;
        uint32_t size;
        std::vector<Vertex> vertices;
        bool linear;
        bool wrap;
        PixelRect texels;
    };
    const Case cases[] = {
        {"magnified, filtered", 8, texturedQuad(0, 0, Width, Height), true, false, {3, 3, 4, 4}},
        {"magnified, filtered, at a corner", 8, texturedQuad(0, 0, Width, Height), true, false, {0, 0, 1, 1}},
        {"magnified, nearest", 8, texturedQuad(0, 0, Width, Height), false, false, {5, 2, 6, 3}},
        {"magnified, filtered, wrapping from the right edge",
         8,
         texturedQuad(0, 0, Width, Height),
         true,
         true,
         {7, 4, 8, 5}},
        {"shrunk, filtered", 32, texturedQuad(2, 2, Width - 2, Height - 2), true, false, {10, 20, 11, 21}},
        {"shrunk, filtered, an area", 32, texturedQuad(2, 2, Width - 2, Height - 2), true, false, {4, 6, 9, 8}},
        {"mirrored, filtered", 8, texturedQuad(0, 0, Width, Height, 1, 0, 1, 0), true, false, {2, 5, 3, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto texture = device_->createTexture(c.size, c.size, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
        fillGradient(*texture, 256 / c.size, 90);
        const std::vector<uint8_t> before = draw(texture, c.vertices, c.linear, c.wrap);
        LockedRect locked;
        ASSERT_EQ(texture->lockRect(0, locked, &c.texels, 0), Result::Ok);
        // The lock covers only the rectangle, so bits points at its first texel. Rows are a pitch
        // apart and just the rectangle's width is overwritten, at 4 bytes a texel, which leaves
        // the neighbours as they were.
        for (uint32_t y = 0; y < c.texels.height(); ++y)
            std::memset(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch, 0xFF,
                        size_t(c.texels.width()) * 4);
        ASSERT_EQ(texture->unlockRect(0), Result::Ok);
        const std::vector<uint8_t> after = draw(texture, c.vertices, c.linear, c.wrap);

        const DrawGeometry::Vertices source{bytesOf(c.vertices), 0, sizeof(Vertex), *VertexLayout::of(vertexFvf)};
        // Same vertices and projection as in draw(), or the rectangle would belong to another
        // picture.
        const DrawGeometry geometry(source, std::nullopt, 0, 2, pixelProjection(Width, Height), {0, 0, Width, Height});
        const auto reading = geometry.pixelsReading(0, c.size, c.size, std::span(&c.texels, 1), c.wrap, c.wrap);
        ASSERT_TRUE(reading);
        ASSERT_EQ(reading->size(), 1u);
        const PixelRect& told = reading->front();
        uint32_t changed = 0;
        for (uint32_t y = 0; y < Height; ++y)
            for (uint32_t x = 0; x < Width; ++x)
                if (pixelAt(before, Width, x, y) != pixelAt(after, Width, x, y))
                {
                    ++changed;
                    // Right and bottom are exclusive. The rectangle may hold pixels that did not
                    // change, but none that changed may lie outside it.
                    EXPECT_TRUE(x >= told.left && x < told.right && y >= told.top && y < told.bottom)
                        << "pixel " << x << ", " << y << " outside " << told.left << ", " << told.top << " - "
                        << told.right << ", " << told.bottom;
                }
        // If nothing changed, the loop above would have checked nothing.
        EXPECT_GT(changed, 0u);
        // Far less than the picture: the rectangle is the texel's, not the draw's.
        EXPECT_LT(uint64_t{told.width()} * told.height(), uint64_t{Width} * Height / 2);
    }
}

// Coordinates past the texture's edges may read any texel.
TEST(DrawGeometryTest, TellsNothingForCoordinatesPastTheEdges)
{
    // With u from 0 to 2, the 4 texels repeat over 8 pixels, so texel column 1 shows in pixel
    // columns 1 and 5. No rectangle is to be given then, rather than one that misses a repeat.
    const std::vector<Vertex> vertices = quad(0, 0, 8, 8, 0, 2, 0, 1);
    const DrawGeometry::Vertices source{bytesOf(vertices), 0, sizeof(Vertex), *VertexLayout::of(vertexFvf)};
    const DrawGeometry geometry(source, std::nullopt, 0, 2, pixelProjection(TargetSize, TargetSize),
                                {0, 0, TargetSize, TargetSize});
    const PixelRect texel{1, 1, 2, 2};
    EXPECT_FALSE(geometry.pixelsReading(0, 4, 4, std::span(&texel, 1), true, true));
}
}
}
