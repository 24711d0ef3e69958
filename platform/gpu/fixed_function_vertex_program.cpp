/*
 * Builds or wraps the OpenGL program that holds the fixed-function vertex uniforms, and uploads
 * those uniforms only when their values change. The factory used decides whether the object owns
 * the program, and the same flag picks the upload call: by program name for a separate program, to
 * the program in use for a linked pair. The setters compare with the values they last uploaded, so
 * other code must not write these uniforms, or a needed upload would be skipped.
 */
#include "platform/gpu/fixed_function_vertex_program.h"

#include "platform/gpu/gl_program.h"

#include <epoxy/gl.h>

namespace Platform::Gpu
{
std::unique_ptr<FixedFunctionVertexProgram> FixedFunctionVertexProgram::createSeparate(const std::string& source,
                                                                                       std::string* error)
{
    const uint32_t program = buildSeparateGlProgram(GL_VERTEX_SHADER, source, error);
    if (program == 0)
        return nullptr;
    return std::unique_ptr<FixedFunctionVertexProgram>(new FixedFunctionVertexProgram(program, true));
}

std::unique_ptr<FixedFunctionVertexProgram> FixedFunctionVertexProgram::ofLinked(uint32_t program)
{
    return std::unique_ptr<FixedFunctionVertexProgram>(new FixedFunctionVertexProgram(program, false));
}

// A uniform the shader does not use gets location -1, and OpenGL ignores uploads to that location,
// so the setters need no check.
FixedFunctionVertexProgram::FixedFunctionVertexProgram(uint32_t program, bool separate)
    : program_(program), separate_(separate),
      worldViewProjection_(glGetUniformLocation(program, "uWorldViewProjection")),
      screenAdjust_(glGetUniformLocation(program, "uScreenAdjust"))
{
}

FixedFunctionVertexProgram::~FixedFunctionVertexProgram()
{
    if (separate_)
        glDeleteProgram(program_);
}

void FixedFunctionVertexProgram::setWorldViewProjection(const Matrix& matrix)
{
    if (sameBits(matrix, uploadedWorldViewProjection_))
        return;
    if (separate_)
        glProgramUniformMatrix4fv(program_, worldViewProjection_, 1, GL_FALSE, &matrix.m[0][0]);
    else
        glUniformMatrix4fv(worldViewProjection_, 1, GL_FALSE, &matrix.m[0][0]);
    uploadedWorldViewProjection_ = matrix;
}

void FixedFunctionVertexProgram::setScreen(uint32_t viewportWidth, uint32_t viewportHeight, float depthBias)
{
    // A zero size counts as 1 to keep the reciprocals finite. Clip space is 2 units wide, so half
    // a pixel of an 800 pixel viewport is 2 / 800 / 2 = 1 / 800.
    const float width = viewportWidth > 0 ? static_cast<float>(viewportWidth) : 1.0f;
    const float height = viewportHeight > 0 ? static_cast<float>(viewportHeight) : 1.0f;
    // Pixel centres sit on whole coordinates: move everything half a pixel
    // right and down (down is +y in clip space once the rows are flipped).
    const std::array<float, 4> screen = {1.0f / width, 1.0f / height, -1.0f, depthBias};
    if (screen == uploadedScreen_)
        return;
    if (separate_)
        glProgramUniform4fv(program_, screenAdjust_, 1, screen.data());
    else
        glUniform4fv(screenAdjust_, 1, screen.data());
    uploadedScreen_ = screen;
}
}
