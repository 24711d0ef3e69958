#pragma once

#include "platform/gpu/fixed_function_key.h"

#include <string>

namespace Platform::Gpu
{
// Writes the shaders of one fixed-function key: only the stages it plays,
// each with its operations and arguments written out, and the alpha test
// only when one is asked for. Uniforms: uWorldViewProjection, uScreenAdjust,
// uTextureFactor, uStageConstant[8], uAlphaReference and uTexture0..7.
class FixedFunctionSource
{
public:
    // Attribute locations of the vertex fields.
    static constexpr uint32_t PositionLocation = 0;
    static constexpr uint32_t NormalLocation = 1;
    static constexpr uint32_t DiffuseLocation = 2;
    static constexpr uint32_t FirstTexCoordLocation = 3;
    // Four rows of a vertex's own world-view-projection.
    static constexpr uint32_t FirstTransformRowLocation = FirstTexCoordLocation + TextureStageCount;

    static std::string vertex(const FixedFunctionKey& key);
    static std::string fragment(const FixedFunctionKey& key);
};
}
