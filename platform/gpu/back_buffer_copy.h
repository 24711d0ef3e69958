#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Gpu
{
// Draws an offscreen back buffer's texture over the bound framebuffer's
// viewport, turning its rows (offscreen pictures are stored top row first)
// and filtering only when the sizes differ. A plain textured quad: a software
// rasteriser copies it on its fast path, which a framebuffer blit does not
// take. Leaves its program, vertex array and texture bound; the caller
// restores its own.
class BackBufferCopy
{
public:
    // Null with the compiler's log in error when the shaders do not build.
    static std::unique_ptr<BackBufferCopy> create(std::string* error);
    ~BackBufferCopy();
    BackBufferCopy(const BackBufferCopy&) = delete;
    BackBufferCopy& operator=(const BackBufferCopy&) = delete;

    // The texture on the given unit, which no sampler object overrides.
    void draw(uint32_t texture, uint32_t unit, bool filtered) const;

private:
    BackBufferCopy(uint32_t program, uint32_t vertexArray);

    uint32_t program_;
    uint32_t vertexArray_;
    int32_t pictureUnit_;
};
}
