#pragma once

#include "engine/internals/callback/callback.h"

#include <cstdint>

class RenderWnd;

// What a window tells about keyboard, mouse and itself. Mouse positions are
// logical pixels. Handlers register with CallbackSystem<InputHandler>::add on
// the window and unregister by being destroyed.
class InputHandler : public Callback<InputHandler>
{
public:
    ~InputHandler() override = default;

    // A character typed (one UTF-16 unit).
    virtual void onChar(RenderWnd& window, uint32_t code) {}
    // A key went down (repeats included) or up: Windows virtual-key codes.
    virtual void onKeyDown(RenderWnd& window, uint32_t key) {}
    virtual void onKeyUp(RenderWnd& window, uint32_t key) {}
    // The mouse moved during the frame (once per frame, last position).
    virtual void onMouseMove(RenderWnd& window, uint32_t x, uint32_t y) {}
    // No move this frame, and the cursor is over the window.
    virtual void onMousePosition(RenderWnd& window, uint32_t x, uint32_t y) {}
    virtual void onLeftButtonDown(RenderWnd& window, uint32_t x, uint32_t y) {}
    virtual void onLeftButtonUp(RenderWnd& window, uint32_t x, uint32_t y) {}
    virtual void onRightButtonDown(RenderWnd& window, uint32_t x, uint32_t y) {}
    virtual void onRightButtonUp(RenderWnd& window, uint32_t x, uint32_t y) {}
    virtual void onMiddleButtonDown(RenderWnd& window, uint32_t x, uint32_t y) {}
    virtual void onMiddleButtonUp(RenderWnd& window, uint32_t x, uint32_t y) {}
    // A mouse message with a value of its own; no window sends it.
    virtual void onMouseExtra(RenderWnd& window, uint32_t x, uint32_t y, uint32_t value) {}
    // The mouse left the client area; the last position inside it.
    virtual void onMouseLeave(RenderWnd& window, uint32_t x, uint32_t y) {}
    virtual void onWindowResized(RenderWnd& window) {}
    // Gained at once; lost half a second after the focus went.
    virtual void onActiveChanged(RenderWnd& window, bool active) {}
    // The user asked to close the window; clearing closeAccepted_ vetoes it.
    virtual void onCloseRequest(RenderWnd& window) {}
};
