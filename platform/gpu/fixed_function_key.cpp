/*
 * Reduces the states of a draw to a compact key, so that draws needing the same shaders compare
 * equal and hash alike. The constructor walks the stages up to the first disabled colour
 * operation, folds operations and arguments the shaders do not play into ones they do, and packs
 * the rest into one 64-bit word per stage. Whatever an operation does not read stays 0 in that
 * word, so leftover states cannot tell two keys apart.
 */
#include "platform/gpu/fixed_function_key.h"

namespace Platform::Gpu
{
namespace
{
constexpr uint32_t op(TextureOp value)
{
    return static_cast<uint32_t>(value);
}

// The operations the shaders play; others pass their first argument through.
uint32_t playedOp(uint32_t value)
{
    // Disable has to survive as itself, since as an alpha operation it keeps the alpha of the
    // stage before.
    switch (static_cast<TextureOp>(value))
    {
    case TextureOp::Disable:
    case TextureOp::SelectArg1:
    case TextureOp::SelectArg2:
    case TextureOp::Modulate:
    case TextureOp::Modulate2x:
    case TextureOp::Modulate4x:
    case TextureOp::Add:
    case TextureOp::AddSigned:
    case TextureOp::AddSigned2x:
    case TextureOp::Subtract:
    case TextureOp::AddSmooth:
    case TextureOp::BlendDiffuseAlpha:
    case TextureOp::BlendTextureAlpha:
    case TextureOp::BlendFactorAlpha:
    case TextureOp::BlendTextureAlphaPm:
    case TextureOp::BlendCurrentAlpha:
    case TextureOp::ModulateAlphaAddColor:
    case TextureOp::ModulateColorAddAlpha:
    case TextureOp::ModulateInvAlphaAddColor:
    case TextureOp::ModulateInvColorAddAlpha:
    case TextureOp::DotProduct3:
    case TextureOp::MultiplyAdd:
    case TextureOp::Lerp:
        return value;
    default:
        return op(TextureOp::SelectArg1);
    }
}

// Bit n set when the operation reads argument n.
uint32_t argumentsRead(uint32_t value)
{
    // Must cover each argument that combination() in the shader source names for the operation:
    // one missing here is packed as 0, and the shader would compute with the wrong source.
    switch (static_cast<TextureOp>(value))
    {
    case TextureOp::Disable:
        return 0;
    case TextureOp::SelectArg1:
        return 0b010;
    case TextureOp::SelectArg2:
        return 0b100;
    case TextureOp::MultiplyAdd:
    case TextureOp::Lerp:
        return 0b111;
    default:
        return 0b110;
    }
}

// These two blend by the texture's alpha even when no argument names the texture, so without this
// check the key would drop a texture the shader needs.
bool readsTextureAlpha(uint32_t value)
{
    return value == op(TextureOp::BlendTextureAlpha) || value == op(TextureOp::BlendTextureAlphaPm);
}

// Bits outside the source and the two modifiers are dropped, so that stray ones do not reach the
// neighbouring fields of the packed word.
uint32_t playedArg(uint32_t value)
{
    constexpr uint32_t modifiers = TextureArg::Complement | TextureArg::AlphaReplicate;
    uint32_t source = value & TextureArg::SelectMask;
    switch (source)
    {
    case TextureArg::Diffuse:
    case TextureArg::Current:
    case TextureArg::Texture:
    case TextureArg::TFactor:
    case TextureArg::Temp:
    case TextureArg::Constant:
        break;
    default:
        source = TextureArg::Specular;
        break;
    }
    return source | (value & modifiers);
}

// Each step can be undone (a shift by more than half the width, a multiplication by an odd
// number), so two different inputs never give the same result. The shifts bring high bits down
// into the low ones.
uint64_t mix(uint64_t value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 33;
    return value;
}
}

FixedFunctionKey::FixedFunctionKey(const StateTables& states, const StageTextures& textures, bool perVertexTransform)
    : perVertexTransform_(perVertexTransform)
{
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        auto get = [&](TextureStageState state) { return states.get(stage, state); };
        const uint32_t colorOp = get(TextureStageState::ColorOp);
        // The words from here on stay 0, which the defaulted equality needs because it compares
        // the whole array.
        if (colorOp == op(TextureOp::Disable))
            break;
        const uint32_t playedColorOp = playedOp(colorOp);
        const bool dot = playedColorOp == op(TextureOp::DotProduct3);
        const uint32_t playedAlphaOp = dot ? 0 : playedOp(get(TextureStageState::AlphaOp));

        const TextureStageState colorArgs[3] = {TextureStageState::ColorArg0, TextureStageState::ColorArg1,
                                                TextureStageState::ColorArg2};
        const TextureStageState alphaArgs[3] = {TextureStageState::AlphaArg0, TextureStageState::AlphaArg1,
                                                TextureStageState::AlphaArg2};
        // Widened to 64 bits before shifting, because the fields reach past bit 31: operations
        // take bits 0 to 9, colour arguments 10 to 27, alpha arguments 28 to 45, the texture 46
        // and 47, the coordinate set 48 to 50 and the temp flag 51.
        uint64_t word = static_cast<uint64_t>(playedColorOp) << ColorOpShift | static_cast<uint64_t>(playedAlphaOp)
                                                                                   << AlphaOpShift;
        bool samples = readsTextureAlpha(playedColorOp) || readsTextureAlpha(playedAlphaOp);
        const uint32_t colorRead = argumentsRead(playedColorOp);
        const uint32_t alphaRead = dot ? 0 : argumentsRead(playedAlphaOp);
        auto isTexture = [](uint32_t arg) { return (arg & TextureArg::SelectMask) == TextureArg::Texture; };
        // With SelectArg2 (0b100) as the colour operation, only i = 2 packs a colour argument, at
        // bit 10 + 2 * 6 = 22.
        for (uint32_t i = 0; i < 3; ++i)
        {
            if ((colorRead >> i) & 1)
            {
                const uint32_t arg = playedArg(get(colorArgs[i]));
                samples = samples || isTexture(arg);
                word |= static_cast<uint64_t>(arg) << (ColorArgShift + i * ArgBits);
            }
            if ((alphaRead >> i) & 1)
            {
                const uint32_t arg = playedArg(get(alphaArgs[i]));
                samples = samples || isTexture(arg);
                word |= static_cast<uint64_t>(arg) << (AlphaArgShift + i * ArgBits);
            }
        }
        // A stage that samples with no texture bound keeps None, and its coordinate set stays 0 as
        // nothing will read it.
        if (samples && textures[stage] != StageTexture::None)
        {
            word |= static_cast<uint64_t>(textures[stage]) << TextureShift;
            // Only the low bits pick the set; the high ones ask for generated
            // coordinates, which are not played.
            word |= static_cast<uint64_t>(get(TextureStageState::TexCoordIndex) & 7) << TexCoordShift;
        }
        if ((get(TextureStageState::ResultArg) & TextureArg::SelectMask) == TextureArg::Temp)
            word |= uint64_t{1} << TempShift;
        stages_[stage] = word;
        stageCount_ = stage + 1;
    }

    // Always lets every fragment pass, so it is stored as 0 just like a disabled test, and both
    // share one program.
    const uint32_t func = states.get(RenderState::AlphaFunc);
    if (states.get(RenderState::AlphaTestEnable) != 0 && func >= static_cast<uint32_t>(Compare::Never) &&
        func < static_cast<uint32_t>(Compare::Always))
        alphaFunc_ = func;
}

size_t FixedFunctionKey::hash() const
{
    // Two stages with per-vertex transforms and no alpha test start from 0x10200. The stage words
    // are then chained in, so their order counts.
    uint64_t value =
        mix(static_cast<uint64_t>(perVertexTransform_) << 16 | static_cast<uint64_t>(stageCount_) << 8 | alphaFunc_);
    for (uint32_t stage = 0; stage < stageCount_; ++stage)
        value = mix(value ^ stages_[stage]) + stage;
    return static_cast<size_t>(value);
}
}
