/*
 * Turns shader source into OpenGL programs, either a linked vertex and fragment pair or a single
 * separate stage. Both builders end in the same link check, which deletes a program that failed,
 * so a caller gets a usable name or 0 and has nothing to release on failure. A context must be
 * current throughout.
 */
#include "platform/gpu/gl_program.h"

#include <epoxy/gl.h>

namespace Platform::Gpu
{
namespace
{
// On failure the program is deleted here, so its name must not be used after a false result.
bool linked(GLuint program, std::string* error)
{
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
        return true;
    if (error != nullptr)
    {
        // A longer log is cut to 2047 characters and its terminating null.
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        *error = log;
    }
    glDeleteProgram(program);
    return false;
}

GLuint compile(GLenum kind, const std::string& source, std::string* error)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    if (error != nullptr)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        *error = log;
    }
    glDeleteShader(shader);
    return 0;
}
}

uint32_t buildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* error)
{
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vertex == 0)
        return 0;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fragment == 0)
    {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and lives until its program goes, so this is
    // right whether or not the link succeeded.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return linked(program, error) ? program : 0;
}

bool separateProgramsSupported()
{
    return epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_separate_shader_objects");
}

uint32_t buildSeparateGlProgram(uint32_t kind, const std::string& source, std::string* error)
{
    const char* text = source.c_str();
    // Compiles and links in one call. A compile error shows up as a failed link with the
    // compiler's log in the program's log, so linked() reports both; 0 means no program was
    // created.
    const GLuint program = glCreateShaderProgramv(kind, 1, &text);
    if (program == 0)
    {
        if (error != nullptr)
            *error = "no program object";
        return 0;
    }
    return linked(program, error) ? program : 0;
}
}
