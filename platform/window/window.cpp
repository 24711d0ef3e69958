/*
 * Wraps one SDL window and the system cursor. Creation starts the video subsystem, states the
 * OpenGL wishes and makes the window, whose constructor then registers an event watch that counts
 * exposures. Geometry methods convert between SDL's client position and the outer frame. Full
 * screen takes one of two routes, through the window manager or by the window's own placement, and
 * coversByItself_ records the second for later calls. The cursor's counter and shape belong to the
 * whole process and are combined whenever either changes.
 */
#include "platform/window/window.h"

#include "platform/window/video_system.h"
#include "platform/window/x11_window_manager.h"

#include <SDL.h>

#include <algorithm>

namespace Platform
{
// On failure the reason comes from VideoSystem::acquire or from SDL's last error. If only the
// window fails, the local video holder is released on return.
std::unique_ptr<Window> Window::create(const Options& options, std::string* error)
{
    auto video = VideoSystem::acquire(error);
    if (!video)
        return nullptr;
    // The visual is chosen when the window is made, so the context's wishes come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // No depth or stencil: the device keeps its depth surfaces apart.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    if (!options.className.empty())
    {
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", options.className.c_str(), 1);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.className.c_str(), 1);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), options.x, options.y, static_cast<int>(options.width),
                                          static_cast<int>(options.height), flags);
    if (window == nullptr)
    {
        if (error != nullptr)
            *error = SDL_GetError();
        return nullptr;
    }
    // The window takes over the video holder, so the subsystem runs at least as long as the window
    // does.
    return std::unique_ptr<Window>(new Window(std::move(video), window));
}

Window::Window(std::shared_ptr<VideoSystem> video, SDL_Window* window)
    : video_(std::move(video)), window_(window), id_(SDL_GetWindowID(window))
{
    // SDL keeps this raw pointer, so the object must stay at its address until the destructor
    // removes the watch.
    SDL_AddEventWatch(&Window::watchEvent, this);
}

Window::~Window()
{
    // Removed first, so that events sent while the window is torn down no longer reach this
    // object. The video holder is a member and is released only after this body, when the window
    // is already gone.
    SDL_DelEventWatch(&Window::watchEvent, this);
    SDL_SetWindowMouseRect(window_, nullptr);
    SDL_DestroyWindow(window_);
}

// SDL calls this as an event is added to its queue, possibly from another thread, which is why the
// counter is atomic. Relaxed order is enough because no other data is published with the count.
// SDL ignores the return value of a watch.
int Window::watchEvent(void* window, SDL_Event* event)
{
    auto* self = static_cast<Window*>(window);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != self->id_)
        return 0;
    switch (event->window.event)
    {
    // One resize may arrive as both RESIZED and SIZE_CHANGED, so the counter tells that something
    // changed, not how many times.
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        self->exposures_.fetch_add(1, std::memory_order_relaxed);
        break;
    default:
        break;
    }
    return 0;
}

void Window::setProperty(const char* name, void* value)
{
    // SDL stores the bare pointer and never frees it: what it points to stays the caller's and
    // must live as long as it can be looked up.
    SDL_SetWindowData(window_, name, value);
}

void* Window::propertyOf(uint32_t windowId, const char* name)
{
    // An id that no longer belongs to a window gives null here.
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    return window != nullptr ? SDL_GetWindowData(window, name) : nullptr;
}

void Window::setIcon(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    // The cast makes the product 64 bits wide on 64-bit systems, so large sides do not wrap. A 32
    // x 32 icon needs 4096 bytes; a shorter buffer leaves the icon unchanged.
    if (rgba.size() < static_cast<size_t>(width) * height * 4)
        return;
    // The surface borrows the caller's pixels without copying them. SDL makes its own copy when
    // the icon is set, so the surface can be freed right after.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()),
                                                              static_cast<int>(width), static_cast<int>(height), 32,
                                                              static_cast<int>(width * 4), SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

Window::Size Window::clientSize() const
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    // A minimized window counts as 0 x 0, whatever size SDL still remembers for it.
    if (isMinimized())
        return {};
    return {static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0))};
}

void Window::setClientSize(uint32_t width, uint32_t height)
{
    SDL_SetWindowSize(window_, static_cast<int>(width), static_cast<int>(height));
}

Window::FrameExtents Window::frameExtents() const
{
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
        return {};
    return {static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right),
            static_cast<uint32_t>(bottom)};
}

// SDL gives the client area's corner and size, so the frame is added around them. A client area of
// 800 x 600 at (100, 100) with a frame of 30 on top and 4 elsewhere gives (96, 70) and 808 x 634.
Window::Placement Window::placement() const
{
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    FrameExtents frame = frameExtents();
    return {x - static_cast<int32_t>(frame.left), y - static_cast<int32_t>(frame.top),
            static_cast<uint32_t>(width) + frame.left + frame.right,
            static_cast<uint32_t>(height) + frame.top + frame.bottom,
            (SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) == 0};
}

void Window::moveTo(int32_t left, int32_t top)
{
    // The reverse of placement(): with that same frame, (96, 70) goes to SDL as (100, 100).
    FrameExtents frame = frameExtents();
    SDL_SetWindowPosition(window_, left + static_cast<int32_t>(frame.left), top + static_cast<int32_t>(frame.top));
}

void Window::restorePlacement(const Placement& placement, uint32_t clientWidth, uint32_t clientHeight)
{
    // The border comes first because moveTo adds the frame thickness that SDL reports at that
    // moment.
    SDL_SetWindowBordered(window_, placement.bordered ? SDL_TRUE : SDL_FALSE);
    setClientSize(clientWidth, clientHeight);
    moveTo(placement.left, placement.top);
}

bool Window::isMinimized() const
{
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::hasMouseFocus() const
{
    return SDL_GetMouseFocus() == window_;
}

void Window::setFullscreen(bool fullscreen)
{
    // Nobody would answer the request: the window would keep its windowed
    // place and size, showing the picture of the whole display cut and moved.
    // So it covers the display itself, and SDL is not asked at all, which
    // would wait a tenth of a second for the answer.
    const bool answered = windowManagerAnswers(window_);
    coversByItself_ = fullscreen && !answered;
    if (coversByItself_)
        placeOverDisplay();
    // Without an answering window manager SDL is called only to withdraw a full-screen mode it
    // still holds; the flag passed is then 0 even when fullscreen is true.
    if (answered || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        SDL_SetWindowFullscreen(window_, fullscreen && answered ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_SetWindowAlwaysOnTop(window_, fullscreen ? SDL_TRUE : SDL_FALSE);
}

bool Window::isFullscreen() const
{
    return coversByItself_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Only for a window meant to be full screen: it does not check isFullscreen(), so a windowed one
// would be switched over.
void Window::returnToFullscreen()
{
    if (coversDisplay())
        return;
    if (coversByItself_)
    {
        placeOverDisplay();
        return;
    }
    // SDL still counts the window as full screen and ignores a request for
    // the mode it believes it is in.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::placeOverDisplay()
{
    SDL_Rect display;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0)
        return;
    // With the border gone the client area is the whole window, so the display's bounds can be
    // used as they are.
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_SetWindowPosition(window_, display.x, display.y);
}

// Compares position and size exactly: a window of the display's size but one pixel off does not
// cover it. When the display cannot be determined the answer is true, so returnToFullscreen leaves
// the window alone.
bool Window::coversDisplay() const
{
    SDL_Rect display;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0)
        return true;
    SDL_Rect window;
    SDL_GetWindowPosition(window_, &window.x, &window.y);
    SDL_GetWindowSize(window_, &window.w, &window.h);
    return SDL_RectEquals(&window, &display);
}

void Window::confineCursor(const std::optional<Rect>& rect)
{
    // The clip is renewed every frame, and SDL rebuilds its pointer barriers on
    // each call: only a change reaches it. SDL itself restores the clip when
    // the window regains focus.
    const SDL_Rect* current = SDL_GetWindowMouseRect(window_);
    if (!rect)
    {
        if (current != nullptr)
            SDL_SetWindowMouseRect(window_, nullptr);
        return;
    }
    // Right and bottom are exclusive, so 10 to 50 is 40 wide. An empty or inverted rectangle
    // becomes one pixel, which holds the cursor in place.
    SDL_Rect area{rect->left, rect->top, std::max(rect->right - rect->left, 1), std::max(rect->bottom - rect->top, 1)};
    if (current == nullptr || !SDL_RectEquals(current, &area))
        SDL_SetWindowMouseRect(window_, &area);
}

void Window::warpCursor(int32_t x, int32_t y)
{
    SDL_WarpMouseInWindow(window_, x, y);
}

std::optional<std::pair<int32_t, int32_t>> Window::cursorPositionOverWindow() const
{
    // SDL's mouse state is relative to the window with mouse focus, so without focus the numbers
    // would belong to another window.
    if (!hasMouseFocus())
        return std::nullopt;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return std::make_pair(x, y);
}

std::optional<std::pair<int32_t, int32_t>> Window::cursorPositionOnDisplay() const
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!hasMouseFocus() || driver == nullptr || VideoSystem::isHeadless(driver))
        return cursorPositionOverWindow();
    int x = 0, y = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(window_, &left, &top);
    // Desktop position less the client corner: a pointer at (1500, 400) over a window at (1000,
    // 300) gives (500, 100). After a move the result may lie outside the client area, even below
    // zero.
    return std::make_pair(x - left, y - top);
}

namespace
{
int32_t displayCounter = 0;
bool arrowShape = true;
}

int32_t SystemCursor::show(bool show)
{
    // Calls must balance: two hides take the count from 0 to -2, and two shows are needed before
    // the cursor returns.
    displayCounter += show ? 1 : -1;
    apply();
    return displayCounter;
}

void SystemCursor::setArrow(bool arrow)
{
    arrowShape = arrow;
    apply();
}

void SystemCursor::apply()
{
    // Both must agree: a raised counter does not bring back a cursor whose shape is off.
    SDL_ShowCursor(displayCounter >= 0 && arrowShape ? SDL_ENABLE : SDL_DISABLE);
}
}
