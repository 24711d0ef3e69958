/*
 * Compiles two shaders and links them into one program. A failure at any stage deletes what was
 * made, leaves the reason in the caller's string and gives 0; success leaves the program bound.
 */
#include "bench/bare_gl_program.h"

namespace
{
GLuint compile(GLenum kind, const char* source, std::string& error)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(shader);
    return 0;
}
} // namespace

GLuint linkBareProgram(const char* vertexSource, const char* fragmentSource, std::string& error)
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    // Skipped when the vertex shader failed, so error keeps that first reason; glDeleteShader
    // ignores the 0 this can leave.
    const GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
    if (!fragment)
    {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shaders are only marked here and go with the program, so the caller has one name to
    // delete.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        error = "the program did not link";
        glDeleteProgram(program);
        return 0;
    }
    glUseProgram(program);
    return program;
}
