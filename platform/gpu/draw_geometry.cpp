#include "platform/gpu/draw_geometry.h"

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
    return std::abs(a - b) < Tolerance;
}

bool whole(double value)
{
    return near(value, std::round(value));
}

// Equal across the triangle and a whole number.
bool sameWholeNumber(const std::array<double, 3>& values)
{
    return whole(values[0]) && near(values[0], values[1]) && near(values[0], values[2]);
}

float floatAt(const uint8_t* bytes, uint32_t index)
{
    float value;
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
    const int64_t vertex = static_cast<int64_t>(value) + indices_->baseVertex;
    if (vertex < 0 || vertex > UINT32_MAX)
        return false;
    index = static_cast<uint32_t>(vertex);
    return true;
}

const uint8_t* DrawGeometry::field(uint32_t vertex, uint32_t offset, uint32_t size) const
{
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
        const uint8_t* colour = vertexIndex(i, vertex) ? field(vertex, *vertices_.layout.diffuse, 4) : nullptr;
        if (!colour || colour[3] != 255)
            return false;
    }
    return true;
}

bool DrawGeometry::texelsOnPixelCentres(uint32_t set, uint32_t width, uint32_t height) const
{
    const VertexLayout& layout = vertices_.layout;
    if (set >= layout.texCoords.size() || layout.texCoords[set].size < 2 || viewport_.width == 0 ||
        viewport_.height == 0 || vertexCount_ == 0)
        return false;
    const double halfWidth = viewport_.width * 0.5;
    const double halfHeight = viewport_.height * 0.5;
    for (uint32_t triangle = 0; triangle < vertexCount_; triangle += 3)
    {
        // Per corner: the pixel it lands on, pixel centres at whole numbers
        // (as the programs shift everything half a pixel), and the texel,
        // texel centres at whole numbers.
        std::array<double, 3> w{}, pixelX{}, pixelY{}, texelX{}, texelY{};
        for (uint32_t corner = 0; corner < 3; ++corner)
        {
            uint32_t vertex = 0;
            if (!vertexIndex(triangle + corner, vertex))
                return false;
            const uint8_t* position = field(vertex, layout.position, 12);
            const uint8_t* coords = field(vertex, layout.texCoords[set].offset, 8);
            const uint8_t* rows =
                layout.worldViewProjection ? field(vertex, *layout.worldViewProjection, sizeof(Matrix)) : nullptr;
            if (!position || !coords || (layout.worldViewProjection && !rows))
                return false;
            Matrix own;
            if (rows)
                std::memcpy(&own, rows, sizeof(Matrix));
            const Matrix& m = rows ? own : transform_;
            const double v[4] = {floatAt(position, 0), floatAt(position, 1), floatAt(position, 2), 1.0};
            double p[4] = {};
            for (int column = 0; column < 4; ++column)
                for (int row = 0; row < 4; ++row)
                    p[column] += v[row] * m.m[row][column];
            if (!(p[3] > 0.0))
                return false;
            w[corner] = p[3];
            pixelX[corner] = (p[0] / p[3] + 1.0) * halfWidth;
            pixelY[corner] = (p[1] / p[3] + 1.0) * halfHeight;
            texelX[corner] = floatAt(coords, 0) * width - 0.5;
            texelY[corner] = floatAt(coords, 1) * height - 0.5;
        }
        // An equal w keeps the mapping from pixels to texels affine.
        if (w[0] != w[1] || w[0] != w[2])
            return false;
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
        if (!oneForOne(pixelX, texelX) || !oneForOne(pixelY, texelY))
            return false;
    }
    return true;
}
}
