/*
 * Shows chosen rectangles of an X11 window's back buffer through a GLX extension. The factory
 * returns null unless window, current context and extension all fit, so an existing presenter can
 * copy without asking again.
 */
#include "platform/gpu/area_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/glx.h>

namespace Platform::Gpu
{
std::unique_ptr<AreaPresenter> AreaPresenter::create(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    Display* display = info.info.x11.display;
    // Only where the context is GLX's: the drawable is the window itself.
    if (glXGetCurrentContext() == nullptr || glXGetCurrentDrawable() != info.info.x11.window ||
        !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer"))
        return nullptr;
    return std::unique_ptr<AreaPresenter>(new AreaPresenter(display, info.info.x11.window));
}

// In a window 768 rows high, rows 100 to 150 start at 768 - 150 = 618 from the bottom.
void AreaPresenter::present(std::span<const PixelRect> areas, uint32_t height)
{
    // Window rows run upwards.
    for (const PixelRect& area : areas)
        glXCopySubBufferMESA(static_cast<Display*>(display_), drawable_, static_cast<int>(area.left),
                             static_cast<int>(height - area.bottom), static_cast<int>(area.width()),
                             static_cast<int>(area.height()));
}
}
