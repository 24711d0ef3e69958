#pragma once

#include "platform/gpu/fixed_function_fragment_program.h"
#include "platform/gpu/fixed_function_key.h"
#include "platform/gpu/fixed_function_vertex_program.h"
#include "platform/gpu/gpu_types.h"
#include "platform/gpu/render_states.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Gpu
{
// The shader pair that plays the fixed-function pipeline for one key:
// transforms with row-vector matrices and 0..1 depth, the classic half-pixel
// placement, the key's texture stages, then its alpha test.
//
// With separate programs a pipeline binds a vertex and a fragment half that
// other keys may share; otherwise the pair is linked into one program. Each
// half remembers the uniform values it was given last, so a draw uploads only
// what changed since the previous draw with it.
class FixedFunctionProgram
{
public:
    // Plain textures of stage i use unit i, cube textures unit CubeUnitBase + i.
    static constexpr uint32_t CubeUnitBase = 8;

    ~FixedFunctionProgram();
    FixedFunctionProgram(const FixedFunctionProgram&) = delete;
    FixedFunctionProgram& operator=(const FixedFunctionProgram&) = delete;

    // The two halves bound by a pipeline. Leaves the new program in use.
    static std::unique_ptr<FixedFunctionProgram> combine(std::shared_ptr<FixedFunctionVertexProgram> vertex,
                                                         std::shared_ptr<FixedFunctionFragmentProgram> fragment);
    // The key's pair linked; null with the compiler's log in error when the
    // shaders do not build. Leaves the new program in use.
    static std::unique_ptr<FixedFunctionProgram> link(const FixedFunctionKey& key, std::string* error);

    void use() const;
    void setValues(const StateTables& states) { fragment_->setValues(states); }
    void setWorldViewProjection(const Matrix& matrix) { vertex_->setWorldViewProjection(matrix); }
    void setScreen(uint32_t viewportWidth, uint32_t viewportHeight, float depthBias)
    {
        vertex_->setScreen(viewportWidth, viewportHeight, depthBias);
    }
    const FixedFunctionVertexProgram& vertexProgram() const { return *vertex_; }
    const FixedFunctionFragmentProgram& fragmentProgram() const { return *fragment_; }

private:
    FixedFunctionProgram(uint32_t linked, uint32_t pipeline, std::shared_ptr<FixedFunctionVertexProgram> vertex,
                         std::shared_ptr<FixedFunctionFragmentProgram> fragment);

    uint32_t linked_;   // 0 for a pipeline
    uint32_t pipeline_; // 0 for a linked pair
    std::shared_ptr<FixedFunctionVertexProgram> vertex_;
    std::shared_ptr<FixedFunctionFragmentProgram> fragment_;
};
}
