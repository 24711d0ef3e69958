#pragma once

#include "platform/gpu/fixed_function_key.h"
#include "platform/gpu/fixed_function_vertex_program.h"
#include "platform/gpu/gpu_types.h"
#include "platform/gpu/render_states.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Gpu
{
// The shader pair that plays the fixed-function pipeline for one key:
// transforms with row-vector matrices and 0..1 depth, the classic half-pixel
// placement, the key's texture stages, then its alpha test.
//
// With separate programs its vertex half may be shared with other keys (see
// FixedFunctionVertexProgram) and a pipeline binds the two; otherwise the
// pair is linked into one program. The program remembers the uniform values
// it was given last, so a draw uploads only what changed since the previous
// draw with the same program.
class FixedFunctionProgram
{
public:
    // Plain textures of stage i use unit i, cube textures unit CubeUnitBase + i.
    static constexpr uint32_t CubeUnitBase = 8;

    ~FixedFunctionProgram();
    FixedFunctionProgram(const FixedFunctionProgram&) = delete;
    FixedFunctionProgram& operator=(const FixedFunctionProgram&) = delete;

    // Null with the compiler's log in error when the shaders do not build.
    // Leaves the new program in use. With a vertex program (made separate
    // from the key's vertex source) only the fragment half is built, as a
    // program of its own; without one the pair is linked.
    static std::unique_ptr<FixedFunctionProgram> create(const FixedFunctionKey& key,
                                                        std::shared_ptr<FixedFunctionVertexProgram> vertex,
                                                        std::string* error);

    void use() const;
    // Texture factor, alpha reference and stage constants from the tables.
    void setValues(const StateTables& states);
    void setWorldViewProjection(const Matrix& matrix) { vertex_->setWorldViewProjection(matrix); }
    void setScreen(uint32_t viewportWidth, uint32_t viewportHeight, float depthBias)
    {
        vertex_->setScreen(viewportWidth, viewportHeight, depthBias);
    }
    const FixedFunctionVertexProgram& vertexProgram() const { return *vertex_; }

private:
    FixedFunctionProgram(uint32_t program, uint32_t pipeline, std::shared_ptr<FixedFunctionVertexProgram> vertex);

    uint32_t program_;  // the fragment half, or the linked pair
    uint32_t pipeline_; // 0 for a linked pair
    std::shared_ptr<FixedFunctionVertexProgram> vertex_;
    int32_t textureFactor_;
    int32_t stageConstants_;
    int32_t alphaReference_;

    // What the uniforms hold; zero, as OpenGL starts them.
    uint32_t uploadedTextureFactor_ = 0;
    std::array<uint32_t, TextureStageCount> uploadedStageConstants_{};
    uint32_t uploadedAlphaReference_ = 0;
};
}
