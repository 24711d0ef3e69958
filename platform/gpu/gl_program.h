#pragma once

#include <cstdint>
#include <string>

namespace Platform::Gpu
{
// Compiles and links a vertex and a fragment shader; 0 with the compiler's or
// linker's log in error when they do not build.
uint32_t buildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* error);
// Whether the context can bind programs of one stage each together.
bool separateProgramsSupported();
// A program of one stage (a GL_VERTEX_SHADER or GL_FRAGMENT_SHADER kind)
// that a pipeline binds beside others; 0 with the log in error when it does not build.
uint32_t buildSeparateGlProgram(uint32_t kind, const std::string& source, std::string* error);
}
