/*
 * Reads a draw's vertices and indices from memory to answer questions about it without running it:
 * how much it covers, whether its colours are opaque and where texels land on pixels. Each query
 * finds its vertices through vertexIndex() and reads them through field(), which check the buffer
 * bounds. placePosition() carries a vertex to the target, and placeCorner() adds its place on the
 * texture. A vertex that cannot be read or placed ends the query with false or no value. The
 * object holds spans, not copies, so the buffers must outlive it and stay in place.
 */
#include "platform/gpu/draw_geometry.h"

#include "platform/gpu/draw_bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Platform::Gpu
{
namespace
{
// Far below what a filter resolves (a 256th of a texel), far above float rounding.
constexpr double Tolerance = 1.0 / 1024.0;

bool near(double a, double b)
{
    // A NaN on either side compares false, so broken coordinates never count as near.
    return std::abs(a - b) < Tolerance;
}

bool whole(double value)
{
    return near(value, std::round(value));
}

// Equal across the triangle and a whole number.
bool sameWholeNumber(const std::array<double, 3>& values)
{
    // The tolerance is about 0.00098: 3.0002, 3 and 3.0005 pass, while 2.5 three times fails,
    // being equal but not whole.
    return whole(values[0]) && near(values[0], values[1]) && near(values[0], values[2]);
}

float floatAt(const uint8_t* bytes, uint32_t index)
{
    float value;
    // Copied rather than read through a float pointer, since a field may start at an unaligned
    // address.
    std::memcpy(&value, bytes + index * sizeof(float), sizeof(float));
    return value;
}
}

DrawGeometry::DrawGeometry(const Vertices& vertices, const std::optional<Indices>& indices, uint32_t first,
                           uint32_t primitiveCount, const Matrix& transform, const Viewport& viewport)
    : vertices_(vertices), indices_(indices), first_(first), vertexCount_(primitiveCount * 3), transform_(transform),
      viewport_(viewport)
{
}

bool DrawGeometry::vertexIndex(uint32_t i, uint32_t& index) const
{
    if (!indices_)
    {
        index = first_ + i;
        return true;
    }
    const size_t size = indices_->wide ? 4 : 2;
    const size_t at = (static_cast<size_t>(first_) + i) * size;
    // The whole index has to lie in the buffer, not just its first byte.
    if (at + size > indices_->bytes.size())
        return false;
    uint32_t value = 0;
    if (indices_->wide)
        std::memcpy(&value, indices_->bytes.data() + at, 4);
    else
    {
        uint16_t narrow = 0;
        std::memcpy(&narrow, indices_->bytes.data() + at, 2);
        value = narrow;
    }
    // Signed 64-bit arithmetic lets a negative baseVertex show as such: index 5 with a base of -8
    // gives -3 and is refused instead of wrapping to a huge vertex number.
    const int64_t vertex = static_cast<int64_t>(value) + indices_->baseVertex;
    if (vertex < 0 || vertex > UINT32_MAX)
        return false;
    index = static_cast<uint32_t>(vertex);
    return true;
}

const uint8_t* DrawGeometry::field(uint32_t vertex, uint32_t offset, uint32_t size) const
{
    // Offset 16, stride 24, vertex 2 and a field at 12 give byte 16 + 48 + 12 = 76. The vertex is
    // widened before the multiplication, so the product is not limited to 32 bits where size_t is
    // wider.
    const size_t at = vertices_.offset + static_cast<size_t>(vertex) * vertices_.stride + offset;
    if (at + size > vertices_.bytes.size())
        return nullptr;
    return vertices_.bytes.data() + at;
}

bool DrawGeometry::everyDiffuseOpaque() const
{
    if (!vertices_.layout.diffuse)
        return true;
    for (uint32_t i = 0; i < vertexCount_; ++i)
    {
        uint32_t vertex = 0;
        // Alpha is the fourth byte of the colour. A vertex that cannot be read counts as not
        // opaque.
        const uint8_t* colour = vertexIndex(i, vertex) ? field(vertex, *vertices_.layout.diffuse, 4) : nullptr;
        if (!colour || colour[3] != 255)
            return false;
    }
    return true;
}

// The set is used as an index without a check, so callers must have passed it through
// readsTexels() first.
bool DrawGeometry::placeCorner(uint32_t i, uint32_t set, uint32_t width, uint32_t height, Corner& corner) const
{
    uint32_t vertex = 0;
    if (!vertexIndex(i, vertex))
        return false;
    // Eight bytes are the two floats u and v.
    const uint8_t* coords = field(vertex, vertices_.layout.texCoords[set].offset, 8);
    if (!coords || !placePosition(vertex, corner))
        return false;
    // Scaled in float, as the GPU scales them.
    corner.texelX = floatAt(coords, 0) * static_cast<float>(width) - 0.5;
    // The half moves texel centres to whole numbers: with a height of 64, a v of 0.5 gives 31.5,
    // midway between the centres of rows 31 and 32.
    corner.texelY = floatAt(coords, 1) * static_cast<float>(height) - 0.5;
    return true;
}

bool DrawGeometry::placePosition(uint32_t vertex, Corner& corner) const
{
    const VertexLayout& layout = vertices_.layout;
    const uint8_t* position = field(vertex, layout.position, 12);
    const uint8_t* rows =
        layout.worldViewProjection ? field(vertex, *layout.worldViewProjection, sizeof(Matrix)) : nullptr;
    // A layout that names a matrix for each vertex never falls back to transform_; a matrix that
    // cannot be read is a failure.
    if (!position || (layout.worldViewProjection && !rows))
        return false;
    Matrix own;
    if (rows)
        std::memcpy(&own, rows, sizeof(Matrix));
    const Matrix& m = rows ? own : transform_;
    const double v[4] = {floatAt(position, 0), floatAt(position, 1), floatAt(position, 2), 1.0};
    double p[4] = {};
    // The position is a row vector multiplied from the left, so the matrix's last row carries the
    // translation.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            p[column] += v[row] * m.m[row][column];
    // On or behind the eye the division below gives no usable place. The negated comparison
    // refuses a NaN w as well.
    if (!(p[3] > 0.0))
        return false;
    corner.w = p[3];
    // Picture rows run downwards, as the programs flip them.
    corner.pixelX = viewport_.x + (p[0] / p[3] + 1.0) * viewport_.width * 0.5;
    corner.pixelY = viewport_.y + (1.0 - p[1] / p[3]) * viewport_.height * 0.5;
    return true;
}

std::optional<double> DrawGeometry::coveredPixels() const
{
    double covered = 0.0;
    for (uint32_t triangle = 0; triangle < vertexCount_; triangle += 3)
    {
        std::array<Corner, 3> corners;
        for (uint32_t i = 0; i < 3; ++i)
        {
            uint32_t vertex = 0;
            if (!vertexIndex(triangle + i, vertex) || !placePosition(vertex, corners[i]))
                return std::nullopt;
        }
        const double ax = corners[1].pixelX - corners[0].pixelX, ay = corners[1].pixelY - corners[0].pixelY;
        const double bx = corners[2].pixelX - corners[0].pixelX, by = corners[2].pixelY - corners[0].pixelY;
        // Half the cross product of two edges is the triangle's area, and the absolute value makes
        // the winding irrelevant: edges (10, 0) and (0, 4) give 40 * 0.5 = 20 pixels.
        covered += std::abs(ax * by - ay * bx) * 0.5;
    }
    return covered;
}

bool DrawGeometry::readsTexels(uint32_t set) const
{
    const VertexLayout& layout = vertices_.layout;
    // The range check on set has to stay first, since the next term indexes with it. At least two
    // components are needed because placeCorner() reads both u and v.
    return set < layout.texCoords.size() && layout.texCoords[set].size >= 2 && viewport_.width != 0 &&
           viewport_.height != 0 && vertexCount_ != 0;
}

bool DrawGeometry::texelsOnPixelCentres(uint32_t set, uint32_t width, uint32_t height) const
{
    if (!readsTexels(set))
        return false;
    for (uint32_t triangle = 0; triangle < vertexCount_; triangle += 3)
    {
        // Per corner: the pixel it lands on, pixel centres at whole numbers
        // (as the programs shift everything half a pixel), and the texel,
        // texel centres at whole numbers.
        std::array<double, 3> w{}, pixelX{}, pixelY{}, texelX{}, texelY{};
        for (uint32_t i = 0; i < 3; ++i)
        {
            Corner corner;
            if (!placeCorner(triangle + i, set, width, height, corner))
                return false;
            w[i] = corner.w;
            pixelX[i] = corner.pixelX;
            pixelY[i] = corner.pixelY;
            texelX[i] = corner.texelX;
            texelY[i] = corner.texelY;
        }
        // An equal w keeps the mapping from pixels to texels affine.
        if (w[0] != w[1] || w[0] != w[2])
            return false;
        // Along one axis, pixel minus texel is constant when the texture runs with the pixels, and
        // pixel plus texel when it is mirrored. Pixels 10, 20, 10 with texels 0, 10, 0 leave 10
        // each time; with texels 10, 0, 10 the sums are all 20. The constant must also be whole,
        // or centres would fall between pixels.
        const auto oneForOne = [](const std::array<double, 3>& pixel, const std::array<double, 3>& texel) {
            for (const double direction : {1.0, -1.0})
            {
                std::array<double, 3> offsets{};
                for (uint32_t corner = 0; corner < 3; ++corner)
                    offsets[corner] = pixel[corner] - direction * texel[corner];
                if (sameWholeNumber(offsets))
                    return true;
            }
            return false;
        };
        // Each axis is compared only with its own, so a triangle showing the texture turned by a
        // quarter gives false.
        if (!oneForOne(pixelX, texelX) || !oneForOne(pixelY, texelY))
            return false;
    }
    return true;
}

// Within a triangle of equal w the way from texels to pixels is affine. Each area is widened by
// the filter's reach, cut to the texels the triangle spans and carried to pixels, and the box
// around the result is united with those of the other triangles. The answer keeps one rectangle
// for each area, in the order given.
std::optional<std::vector<PixelRect>> DrawGeometry::pixelsReading(uint32_t set, uint32_t width, uint32_t height,
                                                                  std::span<const PixelRect> texels, bool wrapsX,
                                                                  bool wrapsY) const
{
    if (!readsTexels(set))
        return std::nullopt;
    // A pixel reads the texels at and after the point it samples (texel
    // centres at whole numbers), or the nearest: those of an area from one
    // texel before it to its end; half a texel more either way for rounding.
    // An area at an edge may be read past the other edge where coordinates wrap.
    const auto reach = [](uint32_t from, uint32_t to, uint32_t size, bool wraps, double& low, double& high) {
        const bool edge = wraps && (from == 0 || to >= size);
        // Texels 4 to 8 become 2.5 to 8.5. The huge values at a wrapping edge stand for no limit,
        // and are cut to the triangle's own texel range further down.
        low = edge ? -1e30 : from - 1.5;
        high = edge ? 1e30 : to + 0.5;
    };
    std::vector<PixelRect> pixels(texels.size());
    for (uint32_t triangle = 0; triangle < vertexCount_; triangle += 3)
    {
        std::array<Corner, 3> corners;
        for (uint32_t i = 0; i < 3; ++i)
            if (!placeCorner(triangle + i, set, width, height, corners[i]))
                return std::nullopt;
        if (corners[0].w != corners[1].w || corners[0].w != corners[2].w)
            return std::nullopt;
        // Pixels from texels: pixel = origin + texelX * alongX + texelY * alongY.
        const double ux = corners[1].texelX - corners[0].texelX, uy = corners[1].texelY - corners[0].texelY;
        const double vx = corners[2].texelX - corners[0].texelX, vy = corners[2].texelY - corners[0].texelY;
        // Twice the triangle's signed area on the texture. Near zero the texels lie on a line and
        // place() could not divide by it, so such a triangle is given up below.
        const double determinant = ux * vy - uy * vx;
        double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
        double lowX = 1e30, lowY = 1e30, highX = -1e30, highY = -1e30;
        for (const Corner& corner : corners)
        {
            left = std::min(left, corner.pixelX);
            right = std::max(right, corner.pixelX);
            top = std::min(top, corner.pixelY);
            bottom = std::max(bottom, corner.pixelY);
            lowX = std::min(lowX, corner.texelX);
            highX = std::max(highX, corner.texelX);
            lowY = std::min(lowY, corner.texelY);
            highY = std::max(highY, corner.texelY);
        }
        // Coordinates past the texture wrap or clamp: any texel may be read.
        if (std::abs(determinant) < Tolerance || lowX < -1.0 || lowY < -1.0 || highX > width || highY > height)
            return std::nullopt;
        const double px = corners[1].pixelX - corners[0].pixelX, py = corners[1].pixelY - corners[0].pixelY;
        const double qx = corners[2].pixelX - corners[0].pixelX, qy = corners[2].pixelY - corners[0].pixelY;
        const auto place = [&](double texelX, double texelY, double& x, double& y) {
            // The texel's share of the two edges from corner 0, carried to pixels.
            const double dx = texelX - corners[0].texelX, dy = texelY - corners[0].texelY;
            // Solves d = a * u + b * v by Cramer's rule. With u = (8, 0), v = (0, 8) and d = (4,
            // 2) the determinant is 64, a is 32 / 64 = 0.5 and b is 16 / 64 = 0.25.
            const double a = (dx * vy - dy * vx) / determinant;
            const double b = (ux * dy - uy * dx) / determinant;
            x = corners[0].pixelX + a * px + b * qx;
            y = corners[0].pixelY + a * py + b * qy;
        };
        for (size_t area = 0; area < texels.size(); ++area)
        {
            double fromX = 0, toX = 0, fromY = 0, toY = 0;
            reach(texels[area].left, texels[area].right, width, wrapsX, fromX, toX);
            reach(texels[area].top, texels[area].bottom, height, wrapsY, fromY, toY);
            fromX = std::max(fromX, lowX);
            toX = std::min(toX, highX);
            fromY = std::max(fromY, lowY);
            toY = std::min(toY, highY);
            // This triangle reads nothing of the area, but another may, so only the area is
            // skipped. Ranges that just touch still count.
            if (fromX > toX || fromY > toY)
                continue;
            // The affine map turns the texel rectangle into a parallelogram, whose extremes lie at
            // its corners, so placing four points is enough.
            double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
            for (const double tx : {fromX, toX})
                for (const double ty : {fromY, toY})
                {
                    double x = 0, y = 0;
                    place(tx, ty, x, y);
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            // Two pixels more for where pixel centres and edges fall.
            const auto pixel = [](double value) { return static_cast<uint32_t>(std::clamp(value, 0.0, 1e9)); };
            // Cut to the triangle's own pixel box first, because the corners of the texel range
            // can lie outside the triangle. Then a minX of 10.3 gives 10 - 2 = 8 and a maxX of
            // 20.1 gives 21 + 2 = 23; pixel() clamps so that the cast to uint32_t fits.
            const PixelRect found{
                pixel(std::floor(std::max(minX, left)) - 2), pixel(std::floor(std::max(minY, top)) - 2),
                pixel(std::ceil(std::min(maxX, right)) + 2), pixel(std::ceil(std::min(maxY, bottom)) + 2)};
            // A box wholly left of or above the target has both edges clamped to 0 and drops out
            // here.
            if (found.left < found.right && found.top < found.bottom)
                pixels[area] = pixels[area].width() == 0 ? found : unite(pixels[area], found);
        }
    }
    // The rectangles can still reach past the viewport and the target on the right and below.
    return pixels;
}
}
