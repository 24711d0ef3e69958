/*
 * Checks two answers of BlendShortcut against tables of cases: whether a blend leaves nothing of
 * the destination where the source alpha is whole, that is 1, and whether the alpha coming out of
 * the texture stages is sure to be whole. Each case starts from a fresh StateTables, applies its
 * setUp and compares the answer with the expected one.
 */
#include "platform/gpu/blend_shortcut.h"

#include <gtest/gtest.h>

#include <functional>

namespace Platform::Gpu
{
namespace
{
uint32_t value(Blend blend)
{
    return static_cast<uint32_t>(blend);
}

TEST(BlendShortcutTest, OnlyBlendsThatWriteTheWholeAlphaSourceQualify)
{
    struct Case
    {
        const char* name;
        std::function<void(StateTables&)> setUp;
        bool keeps;
    };
    const auto blend = [](Blend source, Blend destination) {
        // Captured by copy, as source and destination are gone by the time the case runs.
        return [=](StateTables& s) {
            s.set(RenderState::SrcBlend, value(source));
            s.set(RenderState::DestBlend, value(destination));
        };
    };
    // With alpha 1, alpha over gives source * 1 + destination * 0, the source alone. BothSrcAlpha
    // fixes both factors that way, so the One beside it is ignored; BothInvSrcAlpha gives the
    // reverse, source * 0 + destination * 1.
    const Case cases[] = {
        {"alpha over", blend(Blend::SrcAlpha, Blend::InvSrcAlpha), true},
        {"replace", blend(Blend::One, Blend::Zero), true},
        {"both source alpha", blend(Blend::BothSrcAlpha, Blend::One), true},
        {"both inverse source alpha keeps the destination", blend(Blend::BothInvSrcAlpha, Blend::Zero), false},
        {"additive", blend(Blend::SrcAlpha, Blend::One), false},
        {"multiplying", blend(Blend::DestColor, Blend::Zero), false},
        {"alpha over, subtracted",
         [&](StateTables& s) {
             blend(Blend::SrcAlpha, Blend::InvSrcAlpha)(s);
             // Reverse subtraction takes the source from the destination, and destination * 0 -
             // source * 1 is not the source.
             s.set(RenderState::BlendOp, static_cast<uint32_t>(BlendOp::RevSubtract));
         },
         false},
        {"alpha over with an additive alpha of its own",
         [&](StateTables& s) {
             blend(Blend::SrcAlpha, Blend::InvSrcAlpha)(s);
             // The colour factors alone would pass, but the alpha's own One and One add the
             // destination's alpha to the source's.
             s.set(RenderState::SeparateAlphaBlendEnable, 1);
             s.set(RenderState::SrcBlendAlpha, value(Blend::One));
             s.set(RenderState::DestBlendAlpha, value(Blend::One));
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StateTables states;
        c.setUp(states);
        EXPECT_EQ(BlendShortcut::keepsWholeAlphaSource(states), c.keeps);
    }
}

// Stage 0 as the 2D material sets it, the texture's alpha times the diffuse alpha, then a case's changes.
TEST(BlendShortcutTest, FollowsTheAlphaThroughTheStages)
{
    using S = TextureStageState;
    const auto op = [](TextureOp o) { return static_cast<uint32_t>(o); };
    struct Case
    {
        const char* name;
        std::function<void(StateTables&)> setUp;
        // This and diffuseWhole are inputs, what is known of stage 0's texture and of the diffuse
        // alpha; whole is the expected answer.
        bool textureWhole;
        bool diffuseWhole;
        bool whole;
    };
    const auto none = [](StateTables&) {};
    const Case cases[] = {
        {"whole texture, whole diffuse", none, true, true, true},
        {"texture with a half-seen texel", none, false, true, false},
        {"diffuse half seen", none, true, false, false},
        {"half-seen factor in place of the diffuse",
         [](StateTables& s) {
             // The top byte is the alpha: 0x80 is 128 of 255, so a whole texture alpha times it is
             // only about half.
             s.set(RenderState::TextureFactor, 0x80FFFFFF);
             s.set(0, S::AlphaArg2, TextureArg::TFactor);
         },
         true, true, false},
        {"whole factor in place of the diffuse", [](StateTables& s) { s.set(0, S::AlphaArg2, TextureArg::TFactor); },
         true, false, true},
        {"complemented texture alpha",
         [](StateTables& s) { s.set(0, S::AlphaArg1, TextureArg::Texture | TextureArg::Complement); }, true, true,
         false},
        {"alpha from the colour stage result kept aside",
         [&](StateTables& s) {
             // Stage 0 writes to Temp and stage 1 takes the diffuse alpha alone, so the half-seen
             // texture does not matter.
             s.set(0, S::ResultArg, TextureArg::Temp);
             s.set(1, S::ColorOp, op(TextureOp::SelectArg1));
             s.set(1, S::AlphaOp, op(TextureOp::SelectArg1));
             s.set(1, S::AlphaArg1, TextureArg::Diffuse);
         },
         false, true, true},
        {"a second stage, without a texture, times a half-seen constant",
         [&](StateTables& s) {
             // Stage 1 is disabled by default, so its ColorOp has to switch it on before its alpha
             // counts.
             s.set(1, S::ColorOp, op(TextureOp::SelectArg1));
             s.set(1, S::AlphaOp, op(TextureOp::Modulate));
             s.set(1, S::AlphaArg2, TextureArg::Constant);
             s.set(1, S::Constant, 0x80000000);
         },
         true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StateTables states;
        states.set(0, S::ColorOp, op(TextureOp::Modulate));
        states.set(0, S::AlphaOp, op(TextureOp::Modulate));
        states.set(0, S::AlphaArg1, TextureArg::Texture);
        states.set(0, S::AlphaArg2, TextureArg::Diffuse);
        // Runs after the base settings so that a case can override them, and before the key, which
        // is built from the finished states.
        c.setUp(states);
        FixedFunctionKey::StageTextures textures{};
        textures[0] = FixedFunctionKey::StageTexture::Plain;
        const FixedFunctionKey key(states, textures);
        EXPECT_EQ(BlendShortcut::alphaAlwaysWhole(key, states, c.textureWhole ? 1u : 0u, c.diffuseWhole), c.whole);
    }
}
}
}
