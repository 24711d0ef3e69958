#pragma once

#include <cstdint>
#include <string>

namespace Platform::Gpu
{
// Compiles and links a vertex and a fragment shader; 0 with the compiler's or
// linker's log in error when they do not build.
uint32_t buildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* error);
}
