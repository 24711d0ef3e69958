#pragma once

#include "engine/internals/engine/render_wnd.h"
#include "platform/window/window.h"
#include "platform/window/window_events.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// The desktop half of the render window: makes and places the window, turns
// its events into the window's notifications (keys as virtual-key codes,
// mouse moves coalesced per frame, buttons released outside the window),
// keeps focus and activation in step, clips, shows and moves the cursor, and
// changes the window for full screen and back.
class RenderWndWin32 : public RenderWnd
{
public:
    // The class name windows of the game are registered under.
    static constexpr const char* WindowClassName = "DROVIK_GAME_WINDOW_CLASS";

    // Throws std::runtime_error "Failed to register window class: " and the
    // reason when no window can be made (logged too).
    RenderWndWin32(const std::wstring& title, int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t iconId);
    ~RenderWndWin32() override;

    bool fitsWorkArea() const override;
    bool isMinimized() const override;
    bool isInSizeMove() const override { return inSizeMove_; }
    bool beforeRenderStagesImpl() override;
    void afterRenderStagesImpl() override {}
    void processMessages() override;
    void enableCursorClipping(bool enable) override;
    void setCursorPosition(uint32_t x, uint32_t y) override;
    void showCursor(bool show) override;
    void clipCursor(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void unclipCursor() override;
    void setClientSize(uint32_t width, uint32_t height) override;
    void returnToFullscreen() override;
    void prepareWindowForFullscreenImpl(uint32_t width, uint32_t height) override;
    void restoreWindowAfterFullscreenImpl(uint32_t width, uint32_t height) override;
    void setSystemCursorVisible(bool visible) override;

    void saveState();
    void restoreState(uint32_t width, uint32_t height);

    // Handles one event of this window, as the window procedure did.
    void handleEvent(const Platform::WindowEvent& event);

    Platform::Window& getPlatformWindow() { return *window_; }

private:
    void flushMouseMove();
    void applyClientSize();
    void updateCursorShape();
    void releaseButtonsUpIn(uint32_t heldButtons, uint32_t x, uint32_t y);

    std::unique_ptr<Platform::Window> window_;
    std::optional<std::pair<uint32_t, uint32_t>> pendingMouseMove_;
    uint32_t lastMouseX_ = 0;
    uint32_t lastMouseY_ = 0;
    bool inSizeMove_ = false;
    std::optional<Platform::Window::Placement> savedState_;
    std::optional<Platform::Window::Rect> clipRectScreen_; // client pixels
    bool clipSuspended_ = false;
    bool leftDown_ = false;
    bool middleDown_ = false;
    bool rightDown_ = false;
    bool cursorInClient_ = false;
    // A mode switch moved the window while the pointer may have stood still:
    // until the next motion SDL's record of it is the old client position.
    bool movedUnderStillPointer_ = false;
};
