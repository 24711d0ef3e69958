/*
 * Decides whether a window manager is present by reading a property of the X root window.
 * windowManagerAnswers gets the display from SDL and passes it to windowManagerRunning.
 */
#include "platform/window/x11_window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Platform
{
bool windowManagerAnswers(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL reads this version to check the structure's layout, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return true;
    return windowManagerRunning(info.info.x11.display);
}

bool windowManagerRunning(Display* display)
{
    // A window manager names its check window on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &data);
    if (data != nullptr)
        XFree(data);
    // A missing property still returns Success, but with a count of 0, so both tests are needed.
    return status == Success && count == 1;
}
}
