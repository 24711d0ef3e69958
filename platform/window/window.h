#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace Platform
{
class VideoSystem;

// A top-level window that OpenGL can draw into. Coordinates are client-area
// pixels unless said otherwise. Main thread only.
class Window
{
public:
    struct Options
    {
        std::string title;     // UTF-8
        std::string className; // the window class the desktop groups it under
        int32_t x = 0;         // outer position on the desktop
        int32_t y = 0;
        uint32_t width = 0; // client size
        uint32_t height = 0;
        bool hidden = false;
    };

    struct Size
    {
        uint32_t width = 0;
        uint32_t height = 0;
    };

    // Outer position and size with the title bar and frame.
    struct Placement
    {
        int32_t left = 0;
        int32_t top = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        bool bordered = true;
    };

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Null with the reason in error when the window cannot be made.
    static std::unique_ptr<Window> create(const Options& options, std::string* error);

    SDL_Window* sdlWindow() const { return window_; }
    uint32_t id() const { return id_; }
    // How often the window was shown, uncovered or resized, each of which may
    // have lost what it showed. Counted as the events arrive, whoever reads them.
    uint64_t exposures() const { return exposures_.load(std::memory_order_relaxed); }

    // A named pointer kept with the window, and looked up by window id.
    void setProperty(const char* name, void* value);
    static void* propertyOf(uint32_t windowId, const char* name);

    // Icon from RGBA pixels (rows from the top).
    void setIcon(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

    Size clientSize() const;
    void setClientSize(uint32_t width, uint32_t height);
    // Frame thickness around the client area (0 where the system does not say).
    struct FrameExtents
    {
        uint32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    FrameExtents frameExtents() const;
    Placement placement() const;
    // Moves the window so that its outer top-left corner is at (left, top).
    void moveTo(int32_t left, int32_t top);
    // Puts the window back where a placement says, with a client area of the given size.
    void restorePlacement(const Placement& placement, uint32_t clientWidth, uint32_t clientHeight);

    bool isMinimized() const;
    bool hasMouseFocus() const;

    // Borderless, on top, covering the whole display; false returns to a framed window.
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const;
    // Covers the display again with a full-screen window that the window
    // manager or a minimise took out of full screen.
    void returnToFullscreen();

    // Keeps the cursor inside the rectangle (client pixels; right and bottom
    // exclusive); nullopt frees it.
    struct Rect
    {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    void confineCursor(const std::optional<Rect>& rect);
    // Moves the cursor to a client position.
    void warpCursor(int32_t x, int32_t y);
    // The cursor's client position when it is over this window.
    std::optional<std::pair<int32_t, int32_t>> cursorPositionOverWindow() const;
    // The same as the display has it now: SDL's own record follows motions
    // only, and a window moved or resized under a still pointer gets none.
    // Without a display that record is all there is.
    std::optional<std::pair<int32_t, int32_t>> cursorPositionOnDisplay() const;

private:
    Window(std::shared_ptr<VideoSystem> video, SDL_Window* window);
    bool coversDisplay() const;
    // Borderless over the whole display, as a window manager puts a full-screen window.
    void placeOverDisplay();

    static int watchEvent(void* window, SDL_Event* event);

    std::shared_ptr<VideoSystem> video_;
    SDL_Window* window_;
    uint32_t id_;
    std::atomic<uint64_t> exposures_{0};
    // Full screen by its own placement, SDL not told, as nobody would answer.
    bool coversByItself_ = false;
};

// The system cursor: a display counter (shown while it is 0 or more) and its
// shape over the game's windows (the arrow or nothing).
class SystemCursor
{
public:
    // Raises (show) or lowers the display counter; returns the new count.
    static int32_t show(bool show);
    // Arrow or no cursor over the client area.
    static void setArrow(bool arrow);

private:
    static void apply();
};
}
