/*
 * Creates and owns the window's OpenGL context and passes the end of a frame to one pacer, whether
 * the frame was swapped, shown in parts or left as it was. The context is made current before its
 * version is checked, because that query needs a current context, and it is deleted again when a
 * check fails. The process switch is read at each frame, so pacing can be turned on or off while
 * the context lives.
 */
#include "platform/gpu/gl_context.h"

#include "platform/gpu/area_presenter.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace Platform::Gpu
{
namespace
{
constexpr const char* noContext = "no OpenGL 3.3 core context: ";

// Returns 0 when the display or its mode cannot be found, which refreshPeriod() turns into 60 Hz.
int32_t displayRefreshRate(SDL_Window* window)
{
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

std::string glString(GLenum name)
{
    // glGetString can return null, from which a std::string must not be built.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "?";
}
}

std::unique_ptr<GlContext> GlContext::create(SDL_Window* window, std::string* error)
{
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr)
    {
        if (error != nullptr)
            *error = std::string(noContext) + SDL_GetError();
        return nullptr;
    }
    std::string reason;
    // epoxy reports the version as major * 10 + minor, so 3.3 is 33; OpenGL ES is turned down
    // whatever its version.
    if (SDL_GL_MakeCurrent(window, context) != 0)
        reason = SDL_GetError();
    else if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0)
        reason = "the driver offers OpenGL \"" + glString(GL_VERSION) + "\" on \"" + glString(GL_RENDERER) + "\"";
    if (!reason.empty())
    {
        if (error != nullptr)
            *error = noContext + reason;
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return std::unique_ptr<GlContext>(new GlContext(window, context));
}

GlContext::GlContext(SDL_Window* window, void* context)
    : window_(window), context_(context),
      pacer_(FramePacer::systemClock(), FramePacer::refreshPeriod(displayRefreshRate(window))),
      areas_(AreaPresenter::create(window))
{
}

GlContext::~GlContext()
{
    // Members are destroyed after this body, so areas_ goes when the context no longer exists, and
    // its destructor must not depend on it.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

void GlContext::swap()
{
    SDL_GL_SwapWindow(window_);
    if (FramePacer::enabledInProcess())
        pacer_.frameSwapped();
}

bool GlContext::presentAreas(std::span<const PixelRect> areas, uint32_t height)
{
    if (!areas_)
        return false;
    areas_->present(areas, height);
    if (FramePacer::enabledInProcess())
        pacer_.frameSwapped();
    return true;
}

void GlContext::keep()
{
    if (FramePacer::enabledInProcess())
        pacer_.frameKept();
}

void GlContext::setSwapInterval(int interval)
{
    // Some drivers accept an interval and go on with another.
    const bool accepted = SDL_GL_SetSwapInterval(interval) == 0 && SDL_GL_GetSwapInterval() == interval;
    pacer_.setSwapInterval(interval, accepted);
}
}
