#pragma once

#include "platform/gpu/gpu_types.h"

#include <epoxy/gl.h>

namespace Platform::Gpu
{
// How a pixel format is stored and read in OpenGL: the bytes in memory stay
// blue, green, red, alpha; the swizzle gives X8 formats an opaque alpha and
// A8/L8 their single channel where the fixed-function model expects it.
struct GlFormat
{
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = GL_UNSIGNED_BYTE;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

inline bool glFormatOf(Format format, GlFormat& out)
{
    switch (format)
    {
    // Unsized, so that the driver may store the bytes as they come, which a
    // software rasteriser samples and draws into on its fast path.
    case Format::A8R8G8B8:
        out = {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
        return true;
    case Format::X8R8G8B8:
        out = {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        return true;
    case Format::R8G8B8:
        out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        return true;
    case Format::A8:
        out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
        return true;
    case Format::L8:
        out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
        return true;
    default:
        return false;
    }
}
}
