#pragma once

#include "platform/gpu/gpu_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Gpu
{
// The vertex half of fixed-function programs and its uniforms. On its own,
// it is one program shared by every key whose vertex shader reads the same,
// so that a driver building code per shader (a software rasteriser does at
// the first draw) builds it once for them all; without separate programs it
// is the vertex side of one key's linked pair.
//
// It remembers the values it was given last, so a draw uploads only what
// changed since the previous draw with any program sharing it.
class FixedFunctionVertexProgram
{
public:
    ~FixedFunctionVertexProgram();
    FixedFunctionVertexProgram(const FixedFunctionVertexProgram&) = delete;
    FixedFunctionVertexProgram& operator=(const FixedFunctionVertexProgram&) = delete;

    // A program of the vertex stage alone; null with the log in error when
    // it does not build.
    static std::unique_ptr<FixedFunctionVertexProgram> createSeparate(const std::string& source, std::string* error);
    // The uniforms of a linked pair, which must be in use when they are set;
    // the program stays its owner's.
    static std::unique_ptr<FixedFunctionVertexProgram> ofLinked(uint32_t program);

    uint32_t glName() const { return program_; }
    void setWorldViewProjection(const Matrix& matrix);
    // Viewport size in pixels and the depth bias. Targets store their top row
    // first, so the picture is drawn upside down in OpenGL's terms.
    void setScreen(uint32_t viewportWidth, uint32_t viewportHeight, float depthBias);

private:
    FixedFunctionVertexProgram(uint32_t program, bool separate);

    uint32_t program_;
    bool separate_;
    int32_t worldViewProjection_;
    int32_t screenAdjust_;

    // What the uniforms hold; zero, as OpenGL starts them.
    Matrix uploadedWorldViewProjection_{};
    std::array<float, 4> uploadedScreen_{};
};
}
