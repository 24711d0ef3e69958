#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <utility>

struct SDL_Window;
struct _XDisplay; // NOLINT(bugprone-reserved-identifier): Xlib's own name for a display

// The tests' own connection to the X server: what the user, the window
// manager or another program does to the game's window, and what the screen
// shows. Kept apart from the engine's headers, whose names clash with Xlib's.
class XTestClient
{
public:
    using WindowId = unsigned long;

    struct Geometry
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Geometry&) const = default;
    };

    // Throws std::runtime_error when the display named by DISPLAY cannot be
    // opened or the game's window is not on it.
    explicit XTestClient(SDL_Window* game);
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    // The game's X window.
    WindowId game() const { return game_; }

    // Waits until the server has handled every request made so far, the
    // game's included.
    void sync();
    // Runs frames, each after a sync, until done or the time is up: the server
    // and its window manager answer in their own time. False when it ran out.
    bool frameUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                    std::chrono::milliseconds limit);

    // The close request a window manager sends for the title bar's close button.
    void sendDeleteWindow(WindowId window);
    void focus(WindowId window);
    // A small window of another program, which the window manager leaves alone.
    WindowId createOtherWindow();
    void destroyWindow(WindowId window);

    // The client area in screen coordinates.
    Geometry geometry(WindowId window);
    // Whether the window's _NET_WM_STATE holds the state, such as
    // "_NET_WM_STATE_FULLSCREEN".
    bool hasWindowState(WindowId window, const char* state);
    // Asks the window manager to put the window in or out of full screen, as a
    // pager or the manager's own key would.
    void setFullScreenState(WindowId window, bool fullScreen);

    // Pointer positions relative to the window's client area; moves go
    // through the server's input path, as a mouse's would.
    void movePointerTo(WindowId window, int x, int y);
    void movePointerBy(int dx, int dy);
    std::pair<int, int> pointer(WindowId window);

    // Whether the cursor the server shows has a visible pixel.
    bool cursorVisible();
    // A screen pixel as 0xRRGGBB.
    uint32_t screenPixel(int x, int y);

private:
    _XDisplay* display_;
    _XDisplay* gameDisplay_ = nullptr;
    WindowId game_ = 0;
};

std::ostream& operator<<(std::ostream& out, const XTestClient::Geometry& geometry);
