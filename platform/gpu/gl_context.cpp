#include "platform/gpu/gl_context.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace Platform::Gpu
{
std::unique_ptr<GlContext> GlContext::create(SDL_Window* window, std::string* error)
{
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr)
    {
        if (error != nullptr)
            *error = SDL_GetError();
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0 || epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0)
    {
        if (error != nullptr)
            *error = "no OpenGL 3.3 core context";
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return std::unique_ptr<GlContext>(new GlContext(window, context));
}

GlContext::GlContext(SDL_Window* window, void* context) : window_(window), context_(context)
{
}

GlContext::~GlContext()
{
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

void GlContext::makeCurrent()
{
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void GlContext::swap()
{
    SDL_GL_SwapWindow(window_);
}

void GlContext::setSwapInterval(int interval)
{
    SDL_GL_SetSwapInterval(interval);
}
}
