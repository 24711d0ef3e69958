/*
 * Holds the device's settings as plain arrays of 32-bit words that the enumerators index directly.
 * StateTables keeps one row of render states and, for each of the eight stages, a row of
 * texture-stage states and a row of sampler states. Values are stored unchecked and come back as
 * the same word, so callers convert enums by cast and floats through floatState and stateFloat. A
 * copy of the tables is an independent snapshot that == can compare with another.
 */
#pragma once

#include <array>
#include <cstdint>

// The device's state tables: render states, texture-stage states and sampler
// states, addressed by number and holding 32-bit values. A state nobody set
// has the classic fixed-function default listed in render_states.cpp.
namespace Platform::Gpu
{
// Each number is the slot in the render table, so two states must not share one. The gaps between
// the numbers are slots too, and start at 0.
enum class RenderState : uint32_t
{
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    LastPixel = 16,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    FogColor = 34,
    FogTableMode = 35,
    FogStart = 36,
    FogEnd = 37,
    FogDensity = 38,
    RangeFogEnable = 48,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    VertexBlend = 151,
    ClipPlaneEnable = 152,
    PointSize = 154,
    PointSizeMin = 155,
    PointSpriteEnable = 156,
    PointScaleEnable = 157,
    MultisampleAntialias = 161,
    MultisampleMask = 162,
    PointSizeMax = 166,
    IndexedVertexBlendEnable = 167,
    ColorWriteEnable = 168,
    BlendOp = 171,
    ScissorTestEnable = 174,
    SlopeScaleDepthBias = 175,
    AntialiasedLineEnable = 176,
    TwoSidedStencilMode = 185,
    BlendFactor = 193,
    DepthBias = 195,
    SeparateAlphaBlendEnable = 206,
    SrcBlendAlpha = 207,
    DestBlendAlpha = 208,
    BlendOpAlpha = 209,
};
// One more than the highest number, BlendOpAlpha at 209. A state added above that needs a larger
// count, or its slot lies past the end of the array.
constexpr uint32_t RenderStateCount = 210;

enum class TextureStageState : uint32_t
{
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    TexCoordIndex = 11,
    TextureTransformFlags = 24,
    ColorArg0 = 26,
    AlphaArg0 = 27,
    ResultArg = 28,
    Constant = 32,
};
// Constant is 32, so a row needs 33 slots.
constexpr uint32_t TextureStageStateCount = 33;
constexpr uint32_t TextureStageCount = 8;

enum class SamplerState : uint32_t
{
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    BorderColor = 4,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
    MipMapLodBias = 8,
    MaxMipLevel = 9,
    MaxAnisotropy = 10,
};
// Leaves room beyond MaxAnisotropy at 10: slots 11 to 13 have no enumerator and start at 0.
constexpr uint32_t SamplerStateCount = 14;

// Values of the states above.
enum class Compare : uint32_t
{
    // The value less one works as a set of bits, 1 for less, 2 for equal and 4 for greater:
    // LessEqual is 4, and 3 is less plus equal.
    Never = 1,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};
enum class Blend : uint32_t
{
    Zero = 1,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor,
    SrcAlphaSat,
    // As a source factor, each of these two also fixes the destination factor, whatever DestBlend
    // says.
    BothSrcAlpha,
    BothInvSrcAlpha,
    BlendFactor,
    InvBlendFactor,
};
enum class BlendOp : uint32_t
{
    Add = 1,
    Subtract,
    RevSubtract,
    Min,
    Max
};
enum class StencilOp : uint32_t
{
    Keep = 1,
    Zero,
    Replace,
    IncrSat,
    DecrSat,
    Invert,
    Incr,
    Decr
};
// Culling names the winding, as seen on the screen, of the triangles that are
// dropped: Ccw (the default) drops counter-clockwise ones.
enum class Cull : uint32_t
{
    None = 1,
    Cw,
    Ccw
};
enum class FillMode : uint32_t
{
    Point = 1,
    Wireframe,
    Solid
};
enum class TextureAddress : uint32_t
{
    Wrap = 1,
    Mirror,
    Clamp,
    Border,
    MirrorOnce
};
enum class TextureFilter : uint32_t
{
    // Numbered from 0, unlike Cull, whose None is 1.
    None = 0,
    Point,
    Linear,
    Anisotropic
};
enum class TextureOp : uint32_t
{
    Disable = 1,
    SelectArg1,
    SelectArg2,
    Modulate,
    Modulate2x,
    Modulate4x,
    Add,
    AddSigned,
    AddSigned2x,
    Subtract,
    AddSmooth,
    BlendDiffuseAlpha,
    BlendTextureAlpha,
    BlendFactorAlpha,
    BlendTextureAlphaPm,
    BlendCurrentAlpha,
    PreModulate,
    ModulateAlphaAddColor,
    ModulateColorAddAlpha,
    ModulateInvAlphaAddColor,
    ModulateInvColorAddAlpha,
    BumpEnvMap,
    BumpEnvMapLuminance,
    DotProduct3,
    MultiplyAdd,
    Lerp,
};
// Texture-stage arguments: a source, optionally complemented (1 - x) and/or
// with its alpha copied into every channel.
namespace TextureArg
{
constexpr uint32_t Diffuse = 0;
constexpr uint32_t Current = 1;
constexpr uint32_t Texture = 2;
constexpr uint32_t TFactor = 3;
constexpr uint32_t Specular = 4;
constexpr uint32_t Temp = 5;
constexpr uint32_t Constant = 6;
// The low four bits choose the source and the flags lie above them: Texture | Complement is 0x12,
// and masking that gives Texture, 2, again.
constexpr uint32_t SelectMask = 0xf;
constexpr uint32_t Complement = 0x10;
constexpr uint32_t AlphaReplicate = 0x20;
}

// A float state value (fog start, depth bias ...) travels as its bit pattern.
uint32_t floatState(float value);
// Undoes floatState; a state such as FogEnd must be read through it, as its 1.0f is stored as
// 1065353216.
float stateFloat(uint32_t value);

// The three tables with their defaults.
class StateTables
{
public:
    StateTables();

    void reset();
    // Compares word for word, so a float state of 0.0f differs from one of -0.0f.
    bool operator==(const StateTables&) const = default;

    // No accessor checks its range: a stage or sampler must be below TextureStageCount, and a
    // number cast to a state must be below that table's count.
    uint32_t get(RenderState state) const { return render_[index(state)]; }
    void set(RenderState state, uint32_t value) { render_[index(state)] = value; }
    uint32_t get(uint32_t stage, TextureStageState state) const { return stages_[stage][index(state)]; }
    void set(uint32_t stage, TextureStageState state, uint32_t value) { stages_[stage][index(state)] = value; }
    uint32_t get(uint32_t sampler, SamplerState state) const { return samplers_[sampler][index(state)]; }
    void set(uint32_t sampler, SamplerState state, uint32_t value) { samplers_[sampler][index(state)] = value; }

    static uint32_t defaultValue(RenderState state);
    static uint32_t defaultValue(uint32_t stage, TextureStageState state);
    static uint32_t defaultValue(SamplerState state);

private:
    template <typename E>
    static uint32_t index(E e)
    {
        return static_cast<uint32_t>(e);
    }

    std::array<uint32_t, RenderStateCount> render_{};
    std::array<std::array<uint32_t, TextureStageStateCount>, TextureStageCount> stages_{};
    // One sampler row per texture stage, so both share the limit of eight.
    std::array<std::array<uint32_t, SamplerStateCount>, TextureStageCount> samplers_{};
};
}
