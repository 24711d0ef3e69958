#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace Platform::Gpu
{
// An OpenGL 3.3 core context made current on the calling thread.
class GlContext
{
public:
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    static std::unique_ptr<GlContext> create(SDL_Window* window, std::string* error);

    void makeCurrent();
    void swap();
    void setSwapInterval(int interval);

private:
    GlContext(SDL_Window* window, void* context);

    SDL_Window* window_;
    void* context_;
};
}
