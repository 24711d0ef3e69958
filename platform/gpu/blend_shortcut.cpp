/*
 * Answers whether blending can be switched off for a draw without changing a pixel. One question
 * looks at the blend states alone, the other follows the alpha through the texture stages; a
 * caller needs a yes to both. Each answers no when in doubt, which costs speed but keeps the
 * picture right.
 */
#include "platform/gpu/blend_shortcut.h"

namespace Platform::Gpu
{
namespace
{
// With a whole source alpha: whether the factors give source * 1 + destination * 0.
bool writesSource(uint32_t source, uint32_t destination)
{
    switch (static_cast<Blend>(source))
    {
    case Blend::BothSrcAlpha:
        return true; // the destination factor is one minus source alpha
    // A whole alpha makes SrcAlpha one and InvSrcAlpha zero, so either source factor goes with
    // either destination factor.
    case Blend::One:
    case Blend::SrcAlpha:
        return static_cast<Blend>(destination) == Blend::Zero || static_cast<Blend>(destination) == Blend::InvSrcAlpha;
    default:
        return false;
    }
}

bool wholeAlpha(uint32_t argb)
{
    return (argb >> 24) == 0xFF;
}
}

bool BlendShortcut::keepsWholeAlphaSource(const StateTables& states)
{
    const auto state = [&](RenderState s) { return states.get(s); };
    // Without separate alpha blending the colour factors and operation serve alpha too, and the
    // alpha states are not looked at.
    const bool separate = state(RenderState::SeparateAlphaBlendEnable) != 0;
    const bool added = static_cast<BlendOp>(state(RenderState::BlendOp)) == BlendOp::Add &&
                       (!separate || static_cast<BlendOp>(state(RenderState::BlendOpAlpha)) == BlendOp::Add);
    return added && writesSource(state(RenderState::SrcBlend), state(RenderState::DestBlend)) &&
           (!separate || writesSource(state(RenderState::SrcBlendAlpha), state(RenderState::DestBlendAlpha)));
}

bool BlendShortcut::alphaAlwaysWhole(const FixedFunctionKey& key, const StateTables& states,
                                     uint32_t wholeAlphaTextures, bool wholeAlphaDiffuse)
{
    // Follows the alpha the programs compute, stage by stage; any operation
    // or argument not known to give a whole alpha makes it unknown.
    bool current = wholeAlphaDiffuse;
    bool temp = false; // starts at zero
    for (uint32_t stage = 0; stage < key.stageCount(); ++stage)
    {
        const auto whole = [&](uint32_t arg) {
            // The complement of a whole alpha is zero, and that of an unknown one is unknown.
            if (arg & TextureArg::Complement)
                return false;
            switch (arg & TextureArg::SelectMask)
            {
            case TextureArg::Diffuse:
                return wholeAlphaDiffuse;
            case TextureArg::Current:
                return current;
            case TextureArg::Texture:
                // A stage without a texture reads white.
                return key.texture(stage) == FixedFunctionKey::StageTexture::None ||
                       (key.texture(stage) == FixedFunctionKey::StageTexture::Plain &&
                        (wholeAlphaTextures & (1u << stage)) != 0);
            case TextureArg::TFactor:
                return wholeAlpha(states.get(RenderState::TextureFactor));
            case TextureArg::Temp:
                return temp;
            case TextureArg::Constant:
                return wholeAlpha(states.get(stage, TextureStageState::Constant));
            default:
                return false;
            }
        };
        const uint32_t arg1 = key.alphaArg(stage, 1);
        const uint32_t arg2 = key.alphaArg(stage, 2);
        bool result = false;
        switch (static_cast<TextureOp>(key.alphaOp(stage)))
        {
        // A disabled stage hands the current alpha on as it is.
        case TextureOp::Disable:
            result = current;
            break;
        case TextureOp::SelectArg1:
            result = whole(arg1);
            break;
        case TextureOp::SelectArg2:
            result = whole(arg2);
            break;
        // One times one is one, and the doubling or quadrupling cannot bring it below that.
        case TextureOp::Modulate:
        case TextureOp::Modulate2x:
        case TextureOp::Modulate4x:
            result = whole(arg1) && whole(arg2);
            break;
        default:
            result = false;
            break;
        }
        (key.writesTemp(stage) ? temp : current) = result;
    }
    return current;
}
}
