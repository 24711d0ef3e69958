/*
 * Fills the state tables with their defaults and converts float states to and from the 32-bit
 * words the tables hold. Construction goes through reset, which asks the three defaultValue
 * overloads for every slot by number, gaps in the numbering included. A fresh table and a reset
 * one therefore compare equal.
 */
#include "platform/gpu/render_states.h"

#include <cstring>

namespace Platform::Gpu
{
uint32_t floatState(float value)
{
    uint32_t bits;
    // Copying the bytes keeps the bits without breaking the aliasing rules: 1.0f becomes
    // 0x3F800000, not 1.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float stateFloat(uint32_t value)
{
    float result;
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

uint32_t StateTables::defaultValue(RenderState state)
{
    constexpr uint32_t allBits = 0xFFFFFFFF;
    switch (state)
    {
    case RenderState::ZEnable: // on, as the device is made with a depth buffer
    case RenderState::ZWriteEnable:
    case RenderState::LastPixel:
    case RenderState::Clipping:
    case RenderState::Lighting:
    case RenderState::ColorVertex:
    case RenderState::LocalViewer:
    case RenderState::MultisampleAntialias:
        return 1;
    case RenderState::FillMode:
        return static_cast<uint32_t>(FillMode::Solid);
    case RenderState::ShadeMode:
        return 2; // Gouraud
    case RenderState::SrcBlend:
    case RenderState::SrcBlendAlpha:
        // Together with Zero for the destination this replaces what was there: source * 1 +
        // destination * 0.
        return static_cast<uint32_t>(Blend::One);
    case RenderState::DestBlend:
    case RenderState::DestBlendAlpha:
        return static_cast<uint32_t>(Blend::Zero);
    case RenderState::CullMode:
        return static_cast<uint32_t>(Cull::Ccw);
    case RenderState::ZFunc:
        return static_cast<uint32_t>(Compare::LessEqual);
    case RenderState::AlphaFunc:
    case RenderState::StencilFunc:
        return static_cast<uint32_t>(Compare::Always);
    case RenderState::StencilFail:
    case RenderState::StencilZFail:
    case RenderState::StencilPass:
        return static_cast<uint32_t>(StencilOp::Keep);
    // The masks let every bit through, and the two colours among these start as opaque white.
    case RenderState::StencilMask:
    case RenderState::StencilWriteMask:
    case RenderState::TextureFactor:
    case RenderState::MultisampleMask:
    case RenderState::BlendFactor:
        return allBits;
    case RenderState::FogEnd:
    case RenderState::FogDensity:
    case RenderState::PointSize:
    case RenderState::PointSizeMin:
        // A float state needs its bit pattern here; a plain 1 would read back through stateFloat
        // as a tiny denormal.
        return floatState(1.0f);
    case RenderState::PointSizeMax:
        return floatState(64.0f);
    case RenderState::DiffuseMaterialSource:
        return 1; // vertex colour 1
    case RenderState::SpecularMaterialSource:
        return 2; // vertex colour 2
    case RenderState::ColorWriteEnable:
        // One bit for each of the four channels, so all are written.
        return 0xF;
    case RenderState::BlendOp:
    case RenderState::BlendOpAlpha:
        return static_cast<uint32_t>(BlendOp::Add);
    // Also reached for numbers without an enumerator, which reset passes in. AlphaBlendEnable and
    // FogEnable, for example, start off this way.
    default:
        return 0;
    }
}

uint32_t StateTables::defaultValue(uint32_t stage, TextureStageState state)
{
    switch (state)
    {
    case TextureStageState::ColorOp:
        // Only stage 0 starts active, multiplying its two colour arguments, Texture and Current;
        // the later stages are disabled.
        return static_cast<uint32_t>(stage == 0 ? TextureOp::Modulate : TextureOp::Disable);
    case TextureStageState::AlphaOp:
        // With AlphaArg1 at Texture, stage 0 passes on the texture's alpha alone.
        return static_cast<uint32_t>(stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
    case TextureStageState::ColorArg1:
    case TextureStageState::AlphaArg1:
        return TextureArg::Texture;
    case TextureStageState::ColorArg2:
    case TextureStageState::AlphaArg2:
    case TextureStageState::ColorArg0:
    case TextureStageState::AlphaArg0:
    case TextureStageState::ResultArg:
        return TextureArg::Current;
    case TextureStageState::TexCoordIndex:
        // Each stage starts with the coordinate set of its own number: stage 3 uses set 3.
        return stage;
    default:
        return 0;
    }
}

uint32_t StateTables::defaultValue(SamplerState state)
{
    switch (state)
    {
    case SamplerState::AddressU:
    case SamplerState::AddressV:
    case SamplerState::AddressW:
        return static_cast<uint32_t>(TextureAddress::Wrap);
    case SamplerState::MagFilter:
    case SamplerState::MinFilter:
        return static_cast<uint32_t>(TextureFilter::Point);
    case SamplerState::MipFilter:
        return static_cast<uint32_t>(TextureFilter::None);
    case SamplerState::MaxAnisotropy:
        return 1;
    default:
        return 0;
    }
}

StateTables::StateTables()
{
    reset();
}

void StateTables::reset()
{
    // Casting a gap such as 0 to 6 is valid because the enum has a fixed underlying type.
    for (uint32_t i = 0; i < RenderStateCount; ++i)
        render_[i] = defaultValue(static_cast<RenderState>(i));
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        for (uint32_t i = 0; i < TextureStageStateCount; ++i)
            stages_[stage][i] = defaultValue(stage, static_cast<TextureStageState>(i));
        for (uint32_t i = 0; i < SamplerStateCount; ++i)
            samplers_[stage][i] = defaultValue(static_cast<SamplerState>(i));
    }
}
}
