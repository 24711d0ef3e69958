#pragma once

#include "platform/gpu/render_states.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Platform::Gpu
{
// What decides the shaders of a draw: each texture stage's operations and
// arguments up to the first disabled one, the kind of texture it samples and
// the coordinate set it reads, where it writes its result, and the alpha
// test's function. Values the shaders read as uniforms (texture factor,
// alpha reference, stage constants, matrices) are not part of it.
//
// States that cannot change the picture are left out (arguments an operation
// does not read, the texture of a stage that never samples it, stages after
// the first disabled one), so that draws alike share one program.
class FixedFunctionKey
{
public:
    enum class StageTexture : uint8_t
    {
        None = 0,
        Plain = 1,
        Cube = 2,
    };
    using StageTextures = std::array<StageTexture, TextureStageCount>;

    // No stage and no alpha test: the diffuse colour as it comes.
    FixedFunctionKey() = default;
    // perVertexTransform: the vertices carry their world-view-projection.
    FixedFunctionKey(const StateTables& states, const StageTextures& textures, bool perVertexTransform = false);

    uint32_t stageCount() const { return stageCount_; }
    // A TextureOp value; unknown operations read as SelectArg1, as the
    // classic pipeline passes the first argument through.
    uint32_t colorOp(uint32_t stage) const { return field(stage, ColorOpShift, OpBits); }
    // Disable keeps the alpha of the stage before; with a DotProduct3 colour
    // operation the alpha is the dot product and this reads 0.
    uint32_t alphaOp(uint32_t stage) const { return field(stage, AlphaOpShift, OpBits); }
    // Argument 0, 1 or 2 as a TextureArg value (source with its modifiers);
    // 0 when the operation does not read it. Sources the pipeline lacks read
    // as Specular, which is black here.
    uint32_t colorArg(uint32_t stage, uint32_t index) const
    {
        return field(stage, ColorArgShift + index * ArgBits, ArgBits);
    }
    uint32_t alphaArg(uint32_t stage, uint32_t index) const
    {
        return field(stage, AlphaArgShift + index * ArgBits, ArgBits);
    }
    StageTexture texture(uint32_t stage) const
    {
        return static_cast<StageTexture>(field(stage, TextureShift, TextureBits));
    }
    uint32_t texCoordSet(uint32_t stage) const { return field(stage, TexCoordShift, TexCoordBits); }
    bool writesTemp(uint32_t stage) const { return field(stage, TempShift, 1) != 0; }
    // A Compare value other than Always; 0 when every fragment passes.
    uint32_t alphaFunc() const { return alphaFunc_; }
    bool perVertexTransform() const { return perVertexTransform_; }

    size_t hash() const;
    bool operator==(const FixedFunctionKey& other) const = default;

private:
    static constexpr uint32_t OpBits = 5;
    static constexpr uint32_t ArgBits = 6;
    static constexpr uint32_t TextureBits = 2;
    static constexpr uint32_t TexCoordBits = 3;
    static constexpr uint32_t ColorOpShift = 0;
    static constexpr uint32_t AlphaOpShift = ColorOpShift + OpBits;
    static constexpr uint32_t ColorArgShift = AlphaOpShift + OpBits;
    static constexpr uint32_t AlphaArgShift = ColorArgShift + 3 * ArgBits;
    static constexpr uint32_t TextureShift = AlphaArgShift + 3 * ArgBits;
    static constexpr uint32_t TexCoordShift = TextureShift + TextureBits;
    static constexpr uint32_t TempShift = TexCoordShift + TexCoordBits;

    uint32_t field(uint32_t stage, uint32_t shift, uint32_t bits) const
    {
        return static_cast<uint32_t>(stages_[stage] >> shift) & ((1u << bits) - 1);
    }

    // One packed word per stage; stages from stageCount_ on stay 0.
    std::array<uint64_t, TextureStageCount> stages_{};
    uint32_t stageCount_ = 0;
    uint32_t alphaFunc_ = 0;
    bool perVertexTransform_ = false;
};

struct FixedFunctionKeyHash
{
    size_t operator()(const FixedFunctionKey& key) const { return key.hash(); }
};
}
