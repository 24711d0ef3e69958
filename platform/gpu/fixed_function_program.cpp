#include "platform/gpu/fixed_function_program.h"

#include "platform/gpu/fixed_function_source.h"
#include "platform/gpu/gl_program.h"

#include <epoxy/gl.h>

#include <cstring>
#include <string>

namespace Platform::Gpu
{
namespace
{
void argbToFloats(uint32_t argb, GLfloat* out)
{
    out[0] = static_cast<GLfloat>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<GLfloat>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<GLfloat>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<GLfloat>((argb >> 24) & 0xFF) / 255.0f;
}
}

std::unique_ptr<FixedFunctionProgram> FixedFunctionProgram::create(const FixedFunctionKey& key, std::string* error)
{
    const GLuint program =
        buildGlProgram(FixedFunctionSource::vertex(key), FixedFunctionSource::fragment(key), error);
    if (program == 0)
        return nullptr;
    glUseProgram(program);
    for (uint32_t stage = 0; stage < key.stageCount(); ++stage)
    {
        const std::string name = "uTexture" + std::to_string(stage);
        const bool cube = key.texture(stage) == FixedFunctionKey::StageTexture::Cube;
        glUniform1i(glGetUniformLocation(program, name.c_str()),
                    static_cast<GLint>(cube ? CubeUnitBase + stage : stage));
    }
    return std::unique_ptr<FixedFunctionProgram>(new FixedFunctionProgram(program));
}

FixedFunctionProgram::FixedFunctionProgram(uint32_t program)
    : program_(program), worldViewProjection_(glGetUniformLocation(program, "uWorldViewProjection")),
      screenAdjust_(glGetUniformLocation(program, "uScreenAdjust")),
      textureFactor_(glGetUniformLocation(program, "uTextureFactor")),
      stageConstants_(glGetUniformLocation(program, "uStageConstant")),
      alphaReference_(glGetUniformLocation(program, "uAlphaReference"))
{
}

FixedFunctionProgram::~FixedFunctionProgram()
{
    glDeleteProgram(program_);
}

void FixedFunctionProgram::use() const
{
    glUseProgram(program_);
}

void FixedFunctionProgram::setValues(const StateTables& states)
{
    const uint32_t factor = states.get(RenderState::TextureFactor);
    if (factor != uploadedTextureFactor_)
    {
        GLfloat value[4];
        argbToFloats(factor, value);
        glUniform4fv(textureFactor_, 1, value);
        uploadedTextureFactor_ = factor;
    }
    const uint32_t reference = states.get(RenderState::AlphaRef) & 0xFF;
    if (reference != uploadedAlphaReference_)
    {
        glUniform1i(alphaReference_, static_cast<GLint>(reference));
        uploadedAlphaReference_ = reference;
    }
    bool constantsChanged = false;
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        const uint32_t constant = states.get(stage, TextureStageState::Constant);
        constantsChanged = constantsChanged || constant != uploadedStageConstants_[stage];
        uploadedStageConstants_[stage] = constant;
    }
    if (constantsChanged)
    {
        GLfloat values[TextureStageCount * 4];
        for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
            argbToFloats(uploadedStageConstants_[stage], values + stage * 4);
        glUniform4fv(stageConstants_, TextureStageCount, values);
    }
}

void FixedFunctionProgram::setWorldViewProjection(const Matrix& matrix)
{
    if (std::memcmp(&matrix, &uploadedWorldViewProjection_, sizeof(Matrix)) == 0)
        return;
    glUniformMatrix4fv(worldViewProjection_, 1, GL_FALSE, &matrix.m[0][0]);
    uploadedWorldViewProjection_ = matrix;
}

void FixedFunctionProgram::setScreen(uint32_t viewportWidth, uint32_t viewportHeight, float depthBias)
{
    const float width = viewportWidth > 0 ? static_cast<float>(viewportWidth) : 1.0f;
    const float height = viewportHeight > 0 ? static_cast<float>(viewportHeight) : 1.0f;
    // Pixel centres sit on whole coordinates: move everything half a pixel
    // right and down (down is +y in clip space once the rows are flipped).
    const std::array<float, 4> screen = {1.0f / width, 1.0f / height, -1.0f, depthBias};
    if (screen == uploadedScreen_)
        return;
    glUniform4fv(screenAdjust_, 1, screen.data());
    uploadedScreen_ = screen;
}
}
