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

std::unique_ptr<FixedFunctionProgram> FixedFunctionProgram::create(const FixedFunctionKey& key,
                                                                   std::shared_ptr<FixedFunctionVertexProgram> vertex,
                                                                   std::string* error)
{
    const std::string fragmentSource = FixedFunctionSource::fragment(key);
    const GLuint program = vertex ? buildSeparateGlProgram(GL_FRAGMENT_SHADER, fragmentSource, error)
                                  : buildGlProgram(FixedFunctionSource::vertex(key), fragmentSource, error);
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
    GLuint pipeline = 0;
    if (vertex)
    {
        glGenProgramPipelines(1, &pipeline);
        glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertex->glName());
        glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, program);
        // Plain uniform calls reach the fragment half, as they reach a linked pair.
        glActiveShaderProgram(pipeline, program);
    }
    else
        vertex = FixedFunctionVertexProgram::ofLinked(program);
    std::unique_ptr<FixedFunctionProgram> made(new FixedFunctionProgram(program, pipeline, std::move(vertex)));
    made->use();
    return made;
}

FixedFunctionProgram::FixedFunctionProgram(uint32_t program, uint32_t pipeline,
                                           std::shared_ptr<FixedFunctionVertexProgram> vertex)
    : program_(program), pipeline_(pipeline), vertex_(std::move(vertex)),
      textureFactor_(glGetUniformLocation(program, "uTextureFactor")),
      stageConstants_(glGetUniformLocation(program, "uStageConstant")),
      alphaReference_(glGetUniformLocation(program, "uAlphaReference"))
{
}

FixedFunctionProgram::~FixedFunctionProgram()
{
    if (pipeline_ != 0)
        glDeleteProgramPipelines(1, &pipeline_);
    glDeleteProgram(program_);
}

void FixedFunctionProgram::use() const
{
    if (pipeline_ == 0)
    {
        glUseProgram(program_);
        return;
    }
    // A program in use would take the pipeline's place.
    glUseProgram(0);
    glBindProgramPipeline(pipeline_);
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
}
