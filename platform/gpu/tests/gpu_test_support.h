#pragma once

#include "platform/gpu/device.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Gpu::Testing
{
// Position (pixels, y down), diffuse colour and one coordinate set.
struct Vertex
{
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
constexpr uint32_t vertexFvf = Fvf::Xyz | Fvf::Diffuse | Fvf::tex(1);

// Opaque colours as pixelAt reads them back, ARGB.
constexpr uint32_t Red = 0xFFFF0000;
constexpr uint32_t Green = 0xFF00FF00;
constexpr uint32_t Blue = 0xFF0000FF;
constexpr uint32_t Black = 0xFF000000;

// Maps pixel coordinates of a width by height target to clip space, depth as given.
inline Matrix pixelProjection(uint32_t width, uint32_t height)
{
    Matrix m = Matrix::identity();
    m.m[0][0] = 2.0f / static_cast<float>(width);
    m.m[1][1] = -2.0f / static_cast<float>(height);
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    return m;
}

inline uint32_t pixelAt(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t x, uint32_t y)
{
    const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
    return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

// Two triangles covering a pixel rectangle, texture coordinates 0..1.
inline std::vector<Vertex> quadVertices(float left, float top, float right, float bottom, uint32_t colour,
                                        float z = 0.0f)
{
    Vertex a{left, top, z, colour, 0, 0};
    Vertex b{right, top, z, colour, 1, 0};
    Vertex c{left, bottom, z, colour, 0, 1};
    Vertex d{right, bottom, z, colour, 1, 1};
    return {a, b, c, c, b, d};
}

// Fills a texture of 8-bit ARGB texels: blue rising by step to the right,
// green by step downwards, red as given, opaque.
inline void fillGradient(Texture& texture, uint32_t step, uint8_t red)
{
    LockedRect locked;
    ASSERT_EQ(texture.lockRect(0, locked, nullptr, 0), Result::Ok);
    for (uint32_t y = 0; y < texture.height(); ++y)
        for (uint32_t x = 0; x < texture.width(); ++x)
        {
            auto* texel = static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch + size_t(x) * 4;
            texel[0] = static_cast<uint8_t>(x * step);
            texel[1] = static_cast<uint8_t>(y * step);
            texel[2] = red;
            texel[3] = 255;
        }
    ASSERT_EQ(texture.unlockRect(0), Result::Ok);
}

class DeviceFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t Width = 64;
    static constexpr uint32_t Height = 48;

    void SetUp() override
    {
        std::string error;
        device_ = Device::createHeadless(Width, Height, &error);
        ASSERT_TRUE(device_) << error;
    }

    // Draws vertices as a triangle list from a fresh vertex buffer.
    template <class V = Vertex>
    void drawTriangles(const std::vector<V>& vertices, uint32_t fvf = vertexFvf)
    {
        const auto size = static_cast<uint32_t>(vertices.size() * sizeof(V));
        auto buffer = device_->createVertexBuffer(size, Usage::WriteOnly, fvf, Pool::Managed);
        ASSERT_TRUE(buffer);
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, 0, &data, 0), Result::Ok);
        std::memcpy(data, vertices.data(), size);
        ASSERT_EQ(buffer->unlock(), Result::Ok);
        device_->setFvf(fvf);
        device_->setStreamSource(buffer, 0, sizeof(V));
        ASSERT_EQ(device_->drawPrimitive(PrimitiveType::TriangleList, 0, static_cast<uint32_t>(vertices.size() / 3)),
                  Result::Ok);
    }

    // Two triangles covering a pixel rectangle, texture coordinates 0..1.
    static std::vector<Vertex> quad(float left, float top, float right, float bottom, uint32_t colour, float z = 0.0f)
    {
        return quadVertices(left, top, right, bottom, colour, z);
    }

    std::unique_ptr<Device> device_;
};
}
