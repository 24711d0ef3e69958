#pragma once

#include "platform/gpu/fixed_function_key.h"
#include "platform/gpu/render_states.h"

#include <cstdint>

namespace Platform::Gpu
{
// Blending that writes the source alone: source alpha (or one) plus
// destination times one minus source alpha (or zero), where every source
// alpha is whole. Such a draw is the same pixels with blending off, which
// costs a software rasteriser far less.
class BlendShortcut
{
public:
    // Whether blending by these states writes the source unchanged wherever its alpha is whole.
    static bool keepsWholeAlphaSource(const StateTables& states);
    // Whether the program of this key gives every fragment a whole alpha;
    // bit n of wholeAlphaTextures is set when stage n's texture has whole
    // alphas only.
    static bool alphaAlwaysWhole(const FixedFunctionKey& key, const StateTables& states, uint32_t wholeAlphaTextures,
                                 bool wholeAlphaDiffuse);
};
}
