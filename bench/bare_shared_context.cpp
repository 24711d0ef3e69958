/*
 * Gives bare baselines a second OpenGL context that shares objects with the one current at
 * construction, lends it the window for the length of one callback, then hands the window back.
 */
#include "bench/bare_shared_context.h"

#include "bench/bare_gl_attributes.h"

#include <epoxy/gl.h>

BareSharedContext::BareSharedContext(SDL_Window* window) : window_(window), engine_(SDL_GL_GetCurrentContext())
{
    if (!engine_)
    {
        error_ = "no engine context to share with";
        return;
    }
    requestBareGlAttributes();
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    bare_ = SDL_GL_CreateContext(window_);
    // SDL keeps this attribute for later contexts too, so it is cleared, or those would share as
    // well.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!bare_)
        error_ = std::string("no shared context: ") + SDL_GetError();
    SDL_GL_MakeCurrent(window_, engine_);
}

BareSharedContext::~BareSharedContext()
{
    if (bare_)
        SDL_GL_DeleteContext(bare_);
    SDL_GL_MakeCurrent(window_, engine_);
}

void BareSharedContext::run(const std::function<void()>& draw)
{
    // The other context reads the textures the engine's one draws or fills.
    glFinish();
    SDL_GL_MakeCurrent(window_, bare_);
    draw();
    SDL_GL_MakeCurrent(window_, engine_);
}
