/*
 * Bounds the pixels a draw can change by transforming its vertices on the CPU and boxing them in.
 * drawBounds() starts from viewportRect() and falls back to that whole rectangle as soon as a
 * vertex cannot be placed; otherwise it grows the box by the margin and cuts it with the grown
 * viewport through intersect(). Rectangles are half-open: right and bottom lie one past the last
 * pixel, so equal edges mean empty.
 */
#include "platform/gpu/draw_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Platform::Gpu
{
namespace
{
bool empty(const PixelRect& rect)
{
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

uint32_t clampTo(double value, uint32_t low, uint32_t high)
{
    // Clamped as a double before the cast, because converting a negative or too large double to
    // uint32_t is undefined.
    return static_cast<uint32_t>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}
}

PixelRect viewportRect(const Viewport& viewport, uint32_t targetWidth, uint32_t targetHeight)
{
    // Added in 64 bits so that the sum cannot wrap: x = 10 and width = 0xFFFFFFFF on a target of
    // 800 give 800, not 9.
    const auto right = std::min<uint64_t>(uint64_t{viewport.x} + viewport.width, targetWidth);
    const auto bottom = std::min<uint64_t>(uint64_t{viewport.y} + viewport.height, targetHeight);
    return {std::min(viewport.x, targetWidth), std::min(viewport.y, targetHeight), static_cast<uint32_t>(right),
            static_cast<uint32_t>(bottom)};
}

PixelRect unite(const PixelRect& a, const PixelRect& b)
{
    if (empty(a))
        return b;
    if (empty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b)
{
    PixelRect rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    // Rectangles that miss each other leave crossed edges, such as left 20 and right 10; a default
    // rectangle replaces them.
    if (empty(rect))
        return {};
    return rect;
}

PixelRect drawBounds(const DrawnVertices& vertices, const Matrix& transform, const Viewport& viewport, uint32_t margin,
                     uint32_t targetWidth, uint32_t targetHeight)
{
    const PixelRect whole = viewportRect(viewport, targetWidth, targetHeight);
    // What the draw may reach: its viewport, and wide points or lines past it.
    const auto grow = [&](double low, double high, uint32_t limit, uint32_t& from, uint32_t& to) {
        // With a margin of 3, a low edge of 2.4 gives 2 - 3 = -1, clamped to 0, and a high edge of
        // 7.2 gives 8 + 3 = 11.
        from = clampTo(std::floor(low) - margin, 0, limit);
        to = clampTo(std::ceil(high) + margin, 0, limit);
    };
    PixelRect reach;
    grow(whole.left, whole.right, targetWidth, reach.left, reach.right);
    grow(whole.top, whole.bottom, targetHeight, reach.top, reach.bottom);
    const VertexLayout* layout = vertices.layout ? &*vertices.layout : nullptr;
    const uint64_t end = vertices.firstByte + vertices.count * vertices.stride;
    // A stride of 0 has to be caught here: the loop below would visit no vertex and the bounds
    // would come out empty.
    if (layout == nullptr || vertices.stride == 0 || end > vertices.bytes.size() || viewport.width == 0 ||
        viewport.height == 0)
        return whole;
    const double halfWidth = viewport.width * 0.5;
    const double halfHeight = viewport.height * 0.5;
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    for (uint64_t at = vertices.firstByte; at < end; at += vertices.stride)
    {
        const uint8_t* vertex = vertices.bytes.data() + at;
        // Checked for each vertex although end fits the buffer, since a field's offset may carry
        // it past the stride.
        if (at + layout->position + 12 > vertices.bytes.size() ||
            (layout->worldViewProjection && at + *layout->worldViewProjection + sizeof(Matrix) > vertices.bytes.size()))
            return whole;
        float position[3];
        std::memcpy(position, vertex + layout->position, sizeof position);
        Matrix own;
        if (layout->worldViewProjection)
            std::memcpy(&own, vertex + *layout->worldViewProjection, sizeof own);
        const Matrix& m = layout->worldViewProjection ? own : transform;
        const double v[4] = {position[0], position[1], position[2], 1.0};
        double p[4] = {};
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                p[column] += v[row] * m.m[row][column];
        // Written as a negated comparison so that a NaN w also ends in the whole viewport.
        if (!(p[3] > 0.0) || !std::isfinite(p[0] / p[3]) || !std::isfinite(p[1] / p[3]))
            return whole;
        // Picture rows run downwards, as the programs flip them.
        const double x = viewport.x + (p[0] / p[3] + 1.0) * halfWidth;
        // With y = 0 and height = 100, a p[1] / p[3] of 1 gives row 0 and one of -1 gives row 100.
        const double y = viewport.y + (1.0 - p[1] / p[3]) * halfHeight;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Without vertices the four edges still hold their infinities, and nothing is drawn.
    if (vertices.count == 0)
        return {};
    PixelRect bounds;
    grow(left, right, targetWidth, bounds.left, bounds.right);
    grow(top, bottom, targetHeight, bounds.top, bounds.bottom);
    return intersect(bounds, reach);
}
}
