#pragma once

#include <cstdint>
#include <vector>

union SDL_Event;

namespace Platform
{
// What happened to a window, in the terms the engine's windows expect:
// keys as Windows virtual-key codes, characters as UTF-16 units, mouse
// positions in client pixels (as unsigned values, so positions left of or
// above the window come out large).
struct WindowEvent
{
    enum class Kind
    {
        KeyDown,    // key: virtual-key code (repeats included)
        KeyUp,      // key
        Char,       // character: one UTF-16 unit
        MouseMove,  // x, y, buttons held
        ButtonDown, // button, x, y
        ButtonUp,   // button, x, y
        MouseLeave,
        FocusGained,
        FocusLost,
        Resized, // width, height: the new client size (0 by 0 when minimised)
        Minimized,
        Restored,
        CloseRequest,
    };
    enum Button : uint32_t
    {
        Left = 1,
        Middle = 2,
        Right = 4,
    };

    Kind kind;
    uint32_t windowId = 0; // 0: meant for the application's main window
    uint32_t key = 0;
    uint16_t character = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t buttons = 0; // MouseMove: Button bits held; ButtonDown/Up: the button
    uint32_t width = 0;
    uint32_t height = 0;
};

// Turns one SDL event into window events (none, one, or several: a key that
// also types a control character, text of several UTF-16 units).
void translateEvent(const SDL_Event& event, std::vector<WindowEvent>& out);

// Takes every waiting event of the process and translates it.
void pollWindowEvents(std::vector<WindowEvent>& out);

// UTF-8 text to UTF-16 units; invalid bytes are skipped.
void appendUtf16(const char* utf8, std::vector<uint16_t>& out);
}
