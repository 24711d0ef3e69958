#pragma once

// A program of a vertex and a fragment shader with OpenGL 3.3 alone, for the
// bare baselines.
#include <epoxy/gl.h>

#include <string>

// The linked program, bound; 0 with the reason in error when a shader does
// not compile or the program does not link.
GLuint linkBareProgram(const char* vertexSource, const char* fragmentSource, std::string& error);
