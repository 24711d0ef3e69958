#pragma once

#include "platform/gpu/gpu_types.h"
#include "platform/gpu/render_states.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Gpu
{
// The shader pair that plays the fixed-function pipeline: transforms with
// row-vector matrices and 0..1 depth, the classic half-pixel placement, and
// up to eight texture stages combined by their colour and alpha operations,
// then the alpha test. Its inputs are the device's state tables.
class FixedFunctionProgram
{
public:
    // What is bound to a stage.
    enum class StageTexture : int32_t
    {
        None = 0,
        Plain = 1,
        Cube = 2,
    };

    // Attribute locations of the vertex fields.
    static constexpr uint32_t PositionLocation = 0;
    static constexpr uint32_t NormalLocation = 1;
    static constexpr uint32_t DiffuseLocation = 2;
    static constexpr uint32_t FirstTexCoordLocation = 3;
    // Plain textures of stage i use unit i, cube textures unit CubeUnitBase + i.
    static constexpr uint32_t CubeUnitBase = 8;

    ~FixedFunctionProgram();
    FixedFunctionProgram(const FixedFunctionProgram&) = delete;
    FixedFunctionProgram& operator=(const FixedFunctionProgram&) = delete;

    // Null with the compiler's log in error when the shaders do not build.
    static std::unique_ptr<FixedFunctionProgram> create(std::string* error);

    void use();
    void setStages(const StateTables& states, const std::array<StageTexture, TextureStageCount>& textures);
    void setWorldViewProjection(const Matrix& matrix);
    // Viewport size in pixels and the depth bias. Targets store their top row
    // first, so the picture is drawn upside down in OpenGL's terms.
    void setScreen(uint32_t viewportWidth, uint32_t viewportHeight, float depthBias);

private:
    explicit FixedFunctionProgram(uint32_t program);

    uint32_t program_;
    int32_t worldViewProjection_;
    int32_t screenAdjust_;
    int32_t texCoordIndex_;
    int32_t stage_;
    int32_t colorArgs_;
    int32_t alphaArgs_;
    int32_t stageConstant_;
    int32_t textureFactor_;
    int32_t alphaTest_;
};
}
