/*
 * Wraps the fragment side of a fixed-function OpenGL program and feeds it the states it reads as
 * uniforms. An object either owns a separate program, built by createSeparate() and deleted with
 * the object, or refers to a linked one that it does not delete. The constructor looks up the
 * uniforms and assigns the samplers once; after that setValues() compares the states with the last
 * uploaded values and sends what changed.
 */
#include "platform/gpu/fixed_function_fragment_program.h"

#include "platform/gpu/fixed_function_program.h"
#include "platform/gpu/gl_program.h"

#include <epoxy/gl.h>

namespace Platform::Gpu
{
namespace
{
void argbToFloats(uint32_t argb, GLfloat* out)
{
    // The packed colour has alpha in its top byte, while the uniform takes red first: 0x80FF0000
    // becomes 1, 0, 0 and 128 / 255, about 0.502.
    out[0] = static_cast<GLfloat>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<GLfloat>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<GLfloat>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<GLfloat>((argb >> 24) & 0xFF) / 255.0f;
}
}

std::unique_ptr<FixedFunctionFragmentProgram> FixedFunctionFragmentProgram::createSeparate(const FixedFunctionKey& key,
                                                                                           const std::string& source,
                                                                                           std::string* error)
{
    const uint32_t program = buildSeparateGlProgram(GL_FRAGMENT_SHADER, source, error);
    if (program == 0)
        return nullptr;
    return std::unique_ptr<FixedFunctionFragmentProgram>(new FixedFunctionFragmentProgram(key, program, true));
}

std::unique_ptr<FixedFunctionFragmentProgram> FixedFunctionFragmentProgram::ofLinked(const FixedFunctionKey& key,
                                                                                     uint32_t program)
{
    return std::unique_ptr<FixedFunctionFragmentProgram>(new FixedFunctionFragmentProgram(key, program, false));
}

FixedFunctionFragmentProgram::FixedFunctionFragmentProgram(const FixedFunctionKey& key, uint32_t program, bool separate)
    : program_(program), separate_(separate), textureFactor_(glGetUniformLocation(program, "uTextureFactor")),
      stageConstants_(glGetUniformLocation(program, "uStageConstant")),
      alphaReference_(glGetUniformLocation(program, "uAlphaReference"))
{
    // glUniform1i writes to the current program, so this one has to be made current first. It
    // stays current afterwards, replacing whatever the caller had in use.
    glUseProgram(program);
    for (uint32_t stage = 0; stage < key.stageCount(); ++stage)
    {
        const std::string name = "uTexture" + std::to_string(stage);
        // Samplers of different types must not share a texture unit in a draw, so cubes have a
        // range of their own: stage 2 reads unit 2, or CubeUnitBase + 2 for a cube.
        const bool cube = key.texture(stage) == FixedFunctionKey::StageTexture::Cube;
        glUniform1i(glGetUniformLocation(program, name.c_str()),
                    static_cast<GLint>(cube ? FixedFunctionProgram::CubeUnitBase + stage : stage));
    }
}

FixedFunctionFragmentProgram::~FixedFunctionFragmentProgram()
{
    if (separate_)
        glDeleteProgram(program_);
}

// A linked program must be current when this is called, since glUniform writes to the current
// program; a separate one is addressed by name and need not be.
void FixedFunctionFragmentProgram::setValues(const StateTables& states)
{
    const uint32_t factor = states.get(RenderState::TextureFactor);
    if (factor != uploadedTextureFactor_)
    {
        GLfloat value[4];
        argbToFloats(factor, value);
        if (separate_)
            glProgramUniform4fv(program_, textureFactor_, 1, value);
        else
            glUniform4fv(textureFactor_, 1, value);
        uploadedTextureFactor_ = factor;
    }
    // Only the low byte counts, so 0x1FF is compared and uploaded as 255.
    const uint32_t reference = states.get(RenderState::AlphaRef) & 0xFF;
    if (reference != uploadedAlphaReference_)
    {
        if (separate_)
            glProgramUniform1i(program_, alphaReference_, static_cast<GLint>(reference));
        else
            glUniform1i(alphaReference_, static_cast<GLint>(reference));
        uploadedAlphaReference_ = reference;
    }
    bool constantsChanged = false;
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        const uint32_t constant = states.get(stage, TextureStageState::Constant);
        constantsChanged = constantsChanged || constant != uploadedStageConstants_[stage];
        // Stored for every stage, even once a change is found, because the upload below reads all
        // constants from this array.
        uploadedStageConstants_[stage] = constant;
    }
    if (constantsChanged)
    {
        // One changed stage sends the whole array, four floats to a stage, so stage 1 starts at
        // float 4.
        GLfloat values[TextureStageCount * 4];
        for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
            argbToFloats(uploadedStageConstants_[stage], values + size_t(stage) * 4);
        if (separate_)
            glProgramUniform4fv(program_, stageConstants_, TextureStageCount, values);
        else
            glUniform4fv(stageConstants_, TextureStageCount, values);
    }
}
}
