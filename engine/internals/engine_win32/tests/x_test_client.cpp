/*
 * Drives and observes the game's window over an X connection separate from the game's own. Actions
 * are sent as X requests, events or XTest input and end in a sync, so the server has handled them
 * when the call returns. The game sees the results only when its own frames run, which is why
 * frameUntil alternates syncs and frames until a condition holds. Queries read window, pointer,
 * cursor and screen state back from the server.
 */
#include "engine/internals/engine_win32/tests/x_test_client.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <ostream>
#include <stdexcept>
#include <thread>

XTestClient::XTestClient(SDL_Window* game) : display_(XOpenDisplay(nullptr))
{
    if (display_ == nullptr)
        throw std::runtime_error("cannot open the X display");
    SDL_SysWMinfo info;
    // SDL compares this version with its own before filling the structure, so it must be set
    // before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(game, &info) || info.subsystem != SDL_SYSWM_X11)
    {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        XCloseDisplay(display_);
        throw std::runtime_error("the game's window is not an X window");
    }
    // This connection belongs to SDL: it is borrowed for sync and never closed here.
    gameDisplay_ = info.info.x11.display;
    game_ = info.info.x11.window;
}

XTestClient::~XTestClient()
{
    XCloseDisplay(display_);
}

void XTestClient::sync()
{
    // The game's requests go first, so that whatever is then asked on the test's connection
    // already sees their effect.
    XSync(gameDisplay_, False);
    XSync(display_, False);
}

bool XTestClient::frameUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                             std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is checked after the frame, so at least one frame runs even with a limit of
    // zero, and a condition that is true at once gives exactly one frame.
    do
    {
        sync();
        frame();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

void XTestClient::sendDeleteWindow(WindowId window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, here the game, whatever events it has selected.
    XSendEvent(display_, window, False, NoEventMask, &event);
    sync();
}

void XTestClient::focus(WindowId window)
{
    // The focus is set directly, without asking the window manager. The window must be viewable,
    // or the server answers with an error.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    sync();
}

XTestClient::WindowId XTestClient::createOtherWindow()
{
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from intercepting the map request, so the window
    // is viewable after the sync and can take the focus at once.
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 20, 20, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display_, window);
    sync();
    return window;
}

void XTestClient::destroyWindow(WindowId window)
{
    XDestroyWindow(display_, window);
    sync();
}

XTestClient::Geometry XTestClient::geometry(WindowId window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0)
        return {};
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent, which may be the window manager's
    // frame, so the client's origin is translated to the root window instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

bool XTestClient::hasWindowState(WindowId window, const char* state)
{
    sync();
    const Atom wanted = XInternAtom(display_, state, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Reads at most 64 atoms. A window without the property still gives Success, but with no data
    // and format 0, which counts as not found.
    const int status = XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_STATE", False), 0, 64, False,
                                          XA_ATOM, &type, &format, &count, &remaining, &data);
    bool found = false;
    if (status == Success && data != nullptr && format == 32)
    {
        // Xlib returns format 32 items as longs, even where a long has 64 bits, so they are read
        // as Atom and not as 32-bit integers.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    if (data != nullptr)
        XFree(data);
    return found;
}

void XTestClient::setFullScreenState(WindowId window, bool fullScreen)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = fullScreen ? 1 : 0; // add or remove
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 2; // from a pager, on the user's behalf
    // Sent to the root window with these masks, the event reaches the window manager, which
    // decides on the change. The sync does not wait for that decision, so callers run frames until
    // the geometry changes.
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    sync();
}

void XTestClient::movePointerTo(WindowId window, int x, int y)
{
    const Geometry client = geometry(window);
    sync();
    // XTest takes screen coordinates: with the client area at (100, 50), a target of (200, 150)
    // becomes (300, 200).
    XTestFakeMotionEvent(display_, DefaultScreen(display_), client.x + x, client.y + y, CurrentTime);
    sync();
}

void XTestClient::movePointerBy(int dx, int dy)
{
    // A clip the game has just requested must be in force before the pointer moves.
    sync();
    XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
    sync();
}

std::pair<int, int> XTestClient::pointer(WindowId window)
{
    Window root, child;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {x, y};
}

bool XTestClient::cursorVisible()
{
    sync();
    XFixesCursorImage* image = XFixesGetCursorImage(display_);
    if (image == nullptr)
        return false;
    bool visible = false;
    // The top byte of each pixel is its alpha, so a fully transparent cursor image counts as
    // hidden.
    for (int i = 0; i < image->width * image->height && !visible; ++i)
        visible = (image->pixels[i] >> 24) != 0;
    XFree(image);
    return visible;
}

uint32_t XTestClient::screenPixel(int x, int y)
{
    sync();
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    // The failure value has its top byte set, which a masked pixel never has, so it cannot be
    // mistaken for a colour.
    if (image == nullptr)
        return ~0u;
    const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

std::ostream& operator<<(std::ostream& out, const XTestClient::Geometry& geometry)
{
    return out << geometry.width << "x" << geometry.height << " at " << geometry.x << "," << geometry.y;
}
