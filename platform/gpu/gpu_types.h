#pragma once

#include <bit>
#include <cstdint>

// Values of the device layer. The numbers are those the engine's data and
// tables already carry (material files, vertex formats, present parameters),
// so the engine passes them through unchanged.
namespace Platform::Gpu
{
enum class Result : int32_t
{
    Ok = 0,
    StillDrawing = 1,    // a query whose answer is not ready yet
    Failed = -1,         // a call the device refused (bad arguments, out of memory)
    DeviceLost = -2,     // the device is lost and cannot be reset yet
    DeviceNotReset = -3, // the device is lost and waits for reset()
    NotAvailable = -4,   // the device does not offer this (e.g. a query type)
    CreationFailed = -5, // no OpenGL 3.3 core context could be made
};

inline bool succeeded(Result result)
{
    return static_cast<int32_t>(result) >= 0;
}

// Pixel and buffer formats. Pixels in memory are rows from the top, bytes in
// blue, green, red (and alpha) order.
enum class Format : uint32_t
{
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    A8 = 28,
    L8 = 50,
    D24S8 = 75,
    D16 = 80,
    Index16 = 101,
    Index32 = 102,
};

// Bytes per pixel (or per index) of a format; 0 for Unknown.
uint32_t bytesPerElement(Format format);

// Usage flags of textures, surfaces and buffers.
namespace Usage
{
constexpr uint32_t None = 0;
constexpr uint32_t RenderTarget = 0x1;
constexpr uint32_t DepthStencil = 0x2;
constexpr uint32_t WriteOnly = 0x8;
constexpr uint32_t Dynamic = 0x200;
}

// Where a resource lives. SystemMem textures have no device copy: they are
// written by the CPU and moved to a device texture with Device::updateTexture.
enum class Pool : uint32_t
{
    Default = 0,
    Managed = 1,
    SystemMem = 2,
};

// Lock flags.
namespace Lock
{
constexpr uint32_t None = 0;
constexpr uint32_t ReadOnly = 0x10;
constexpr uint32_t NoSysLock = 0x800;
constexpr uint32_t NoOverwrite = 0x1000;
constexpr uint32_t Discard = 0x2000;
}

// Clear flags.
namespace ClearFlag
{
constexpr uint32_t Target = 0x1;
constexpr uint32_t ZBuffer = 0x2;
constexpr uint32_t Stencil = 0x4;
}

enum class PrimitiveType : uint32_t
{
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

enum class TransformState : uint32_t
{
    View = 2,
    Projection = 3,
    World = 256,
};

enum class CubeFace : uint32_t
{
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5,
};

// Flexible vertex format bits: which fields a vertex has, in this order:
// position, blend weights (the last one may be a 4-byte index word), normal,
// diffuse colour (a 32-bit ARGB word), texture coordinate sets.
namespace Fvf
{
constexpr uint32_t Xyz = 0x002;
constexpr uint32_t XyzB1 = 0x006;
constexpr uint32_t XyzB2 = 0x008;
constexpr uint32_t XyzB3 = 0x00a;
constexpr uint32_t XyzB4 = 0x00c;
constexpr uint32_t XyzB5 = 0x00e;
constexpr uint32_t PositionMask = 0x400e;
constexpr uint32_t Normal = 0x010;
constexpr uint32_t Diffuse = 0x040;
constexpr uint32_t TexCountMask = 0xf00;
constexpr uint32_t TexCountShift = 8;
constexpr uint32_t LastBetaUByte4 = 0x1000;
// Each vertex ends with its own world-view-projection, four rows of floats,
// which the draw uses instead of the device's transforms.
constexpr uint32_t WorldViewProjection = 0x2000;
constexpr uint32_t tex(uint32_t count)
{
    return count << TexCountShift;
}
// Coordinate counts other than 2 for set i (2 is the default and adds no bits).
constexpr uint32_t texCoordSize1(uint32_t set)
{
    return 3u << (set * 2 + 16);
}
constexpr uint32_t texCoordSize3(uint32_t set)
{
    return 1u << (set * 2 + 16);
}
constexpr uint32_t texCoordSize4(uint32_t set)
{
    return 2u << (set * 2 + 16);
}
}

// A 4 by 4 transform, row-major, applied to row vectors on the left
// (v' = v * M), translation in row 3.
struct Matrix
{
    float m[4][4];

    static Matrix identity();
    Matrix operator*(const Matrix& other) const;
};

// Bit for bit, so that 0 and -0 differ and a NaN equals itself: what was
// uploaded or recorded is the same only when every number is.
inline bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
bool sameBits(const Matrix& a, const Matrix& b);

// Rectangle in pixels, right and bottom exclusive.
struct PixelRect
{
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;

    uint32_t width() const { return right - left; }
    uint32_t height() const { return bottom - top; }
};

// Viewport in pixels of the current render target (from its top-left corner)
// with the depth range it maps to.
struct Viewport
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// Memory handed out by a lock: rows `pitch` bytes apart starting at `bits`.
struct LockedRect
{
    int32_t pitch = 0;
    void* bits = nullptr;
};

// How the window's picture is presented.
struct PresentParameters
{
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown; // Unknown: the desktop's format
    uint32_t backBufferCount = 1;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    Format autoDepthStencilFormat = Format::D24S8;
    bool lockableBackBuffer = true;
    uint32_t presentationInterval = 0; // 0: wait for the vertical retrace
};
}
