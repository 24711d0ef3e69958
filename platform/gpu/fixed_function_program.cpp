/*
 * Joins a vertex and a fragment half into something a draw can bind, either as a program pipeline
 * over two separate programs or as one linked program. Both factories end in use(), which tells
 * the two forms apart by linked_. Every call here needs the OpenGL context current, the destructor
 * included.
 */
#include "platform/gpu/fixed_function_program.h"

#include "platform/gpu/fixed_function_source.h"
#include "platform/gpu/gl_program.h"

#include <epoxy/gl.h>

namespace Platform::Gpu
{
std::unique_ptr<FixedFunctionProgram> FixedFunctionProgram::combine(
    std::shared_ptr<FixedFunctionVertexProgram> vertex, std::shared_ptr<FixedFunctionFragmentProgram> fragment)
{
    GLuint pipeline = 0;
    glGenProgramPipelines(1, &pipeline);
    // The names must be read before the halves are moved into the new object below.
    glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertex->glName());
    glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, fragment->glName());
    std::unique_ptr<FixedFunctionProgram> made(
        new FixedFunctionProgram(0, pipeline, std::move(vertex), std::move(fragment)));
    // A half just built may still be the program in use, which use() clears so that the pipeline
    // takes effect.
    made->use();
    return made;
}

std::unique_ptr<FixedFunctionProgram> FixedFunctionProgram::link(const FixedFunctionKey& key, std::string* error)
{
    // A failed build returns before any half is made, so no half ever refers to program 0.
    const GLuint program = buildGlProgram(FixedFunctionSource::vertex(key), FixedFunctionSource::fragment(key), error);
    if (program == 0)
        return nullptr;
    std::unique_ptr<FixedFunctionProgram> made(
        new FixedFunctionProgram(program, 0, FixedFunctionVertexProgram::ofLinked(program),
                                 FixedFunctionFragmentProgram::ofLinked(key, program)));
    made->use();
    return made;
}

FixedFunctionProgram::FixedFunctionProgram(uint32_t linked, uint32_t pipeline,
                                           std::shared_ptr<FixedFunctionVertexProgram> vertex,
                                           std::shared_ptr<FixedFunctionFragmentProgram> fragment)
    : linked_(linked), pipeline_(pipeline), vertex_(std::move(vertex)), fragment_(std::move(fragment))
{
}

FixedFunctionProgram::~FixedFunctionProgram()
{
    if (pipeline_ != 0)
        glDeleteProgramPipelines(1, &pipeline_);
    // The halves of a linked pair only lend its uniforms.
    vertex_.reset();
    // Dropping a half here frees it only if no other program or cache still shares it. The linked
    // program goes last, after the halves that refer to it.
    fragment_.reset();
    if (linked_ != 0)
        glDeleteProgram(linked_);
}

void FixedFunctionProgram::use() const
{
    if (linked_ != 0)
    {
        glUseProgram(linked_);
        return;
    }
    // A program in use would take the pipeline's place.
    glUseProgram(0);
    glBindProgramPipeline(pipeline_);
}
}
