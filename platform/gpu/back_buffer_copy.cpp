/*
 * Draws one texture over the whole viewport with a program and an empty vertex array of its own.
 * The factory builds the program first and makes the vertex array only when that worked, so an
 * existing object can draw, and its destructor gives both back.
 */
#include "platform/gpu/back_buffer_copy.h"

#include "platform/gpu/gl_program.h"

#include <epoxy/gl.h>

namespace Platform::Gpu
{
namespace
{
// The window's corners from the vertex index alone, for a strip of four.
const char* const vertexSource = R"(#version 330 core
out vec2 vPicture;
void main()
{
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    vPicture = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const fragmentSource = R"(#version 330 core
uniform sampler2D uPicture;
in vec2 vPicture;
out vec4 fragColor;
void main()
{
    fragColor = texture(uPicture, vPicture);
}
)";
}

std::unique_ptr<BackBufferCopy> BackBufferCopy::create(std::string* error)
{
    const GLuint program = buildGlProgram(vertexSource, fragmentSource, error);
    if (program == 0)
        return nullptr;
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    return std::unique_ptr<BackBufferCopy>(new BackBufferCopy(program, vertexArray));
}

BackBufferCopy::BackBufferCopy(uint32_t program, uint32_t vertexArray)
    : program_(program), vertexArray_(vertexArray), pictureUnit_(glGetUniformLocation(program, "uPicture"))
{
}

BackBufferCopy::~BackBufferCopy()
{
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteProgram(program_);
}

void BackBufferCopy::draw(uint32_t texture, uint32_t unit, bool filtered) const
{
    glUseProgram(program_);
    // A sampler uniform takes the number of the unit, not the name of the texture.
    glUniform1i(pictureUnit_, static_cast<GLint>(unit));
    glBindVertexArray(vertexArray_);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Vertex ids 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1). The core profile needs a
    // vertex array bound even though no attribute is read.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
}
