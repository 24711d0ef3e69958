/*
 * Turns SDL input and window events into WindowEvent records. pollWindowEvents drains the SDL
 * queue and hands each event to translateEvent, which picks a helper by type and appends zero or
 * more records to the caller's vector. Output is only ever appended, so records keep SDL's order
 * and earlier contents stay in place. Typed characters arrive by two paths: SDL text input,
 * converted from UTF-8, and control characters derived from key presses.
 */
#include "platform/window/window_events.h"

#include "platform/window/virtual_keys.h"

#include <SDL.h>

namespace Platform
{
namespace
{
uint32_t buttonsFromState(Uint32 state)
{
    uint32_t buttons = 0;
    if (state & SDL_BUTTON_LMASK)
        buttons |= WindowEvent::Left;
    if (state & SDL_BUTTON_MMASK)
        buttons |= WindowEvent::Middle;
    if (state & SDL_BUTTON_RMASK)
        buttons |= WindowEvent::Right;
    return buttons;
}

// SDL numbers its buttons rather than giving bits: right is 3 there but becomes the bit value 4
// here. Returns 0 for other buttons, which translateEvent takes as a signal to drop the event.
uint32_t buttonFromSdl(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return WindowEvent::Left;
    case SDL_BUTTON_MIDDLE:
        return WindowEvent::Middle;
    case SDL_BUTTON_RIGHT:
        return WindowEvent::Right;
    default:
        return 0;
    }
}

WindowEvent make(WindowEvent::Kind kind, uint32_t windowId)
{
    // The braces matter because kind has no default initializer; fields a caller does not set stay
    // 0.
    WindowEvent event{};
    event.kind = kind;
    event.windowId = windowId;
    return event;
}

void translateKey(const SDL_KeyboardEvent& key, std::vector<WindowEvent>& out)
{
    uint32_t virtualKey = virtualKeyFromScancode(key.keysym.scancode);
    // A scancode without a virtual key yields no key record, but the control character check below
    // still runs.
    if (virtualKey != 0)
    {
        WindowEvent event =
            make(key.type == SDL_KEYDOWN ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp, key.windowID);
        event.key = virtualKey;
        out.push_back(event);
    }
    // Text input leaves out control characters; a key message would have typed them.
    if (key.type == SDL_KEYDOWN && (key.keysym.mod & KMOD_ALT) == 0)
    {
        uint16_t control = controlCharacterFor(key.keysym.scancode, (key.keysym.mod & KMOD_CTRL) != 0);
        if (control != 0)
        {
            WindowEvent event = make(WindowEvent::Kind::Char, key.windowID);
            event.character = control;
            out.push_back(event);
        }
    }
}

void translateWindowEvent(const SDL_WindowEvent& window, std::vector<WindowEvent>& out)
{
    switch (window.event)
    {
    case SDL_WINDOWEVENT_LEAVE:
        out.push_back(make(WindowEvent::Kind::MouseLeave, window.windowID));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(make(WindowEvent::Kind::FocusGained, window.windowID));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back(make(WindowEvent::Kind::FocusLost, window.windowID));
        break;
    // SDL sends this for size changes made through its API as well as by the user, whereas
    // SDL_WINDOWEVENT_RESIZED covers only outside changes.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
        WindowEvent event = make(WindowEvent::Kind::Resized, window.windowID);
        event.width = static_cast<uint32_t>(window.data1);
        event.height = static_cast<uint32_t>(window.data2);
        out.push_back(event);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back(make(WindowEvent::Kind::Minimized, window.windowID));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back(make(WindowEvent::Kind::Restored, window.windowID));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(make(WindowEvent::Kind::CloseRequest, window.windowID));
        break;
    default:
        break;
    }
}
}

void appendUtf16(const char* utf8, std::vector<uint16_t>& out)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    while (*bytes != 0)
    {
        uint32_t codePoint = 0;
        int trailing = 0;
        // The lead byte's high bits give the number of continuation bytes, and its low bits start
        // the code point. For E2 82 AC, the lead gives 2 with two bytes trailing; the loop builds
        // 0x82, then 0x20AC.
        if (*bytes < 0x80)
            codePoint = *bytes;
        else if ((*bytes & 0xE0) == 0xC0)
            codePoint = *bytes & 0x1F, trailing = 1;
        else if ((*bytes & 0xF0) == 0xE0)
            codePoint = *bytes & 0x0F, trailing = 2;
        else if ((*bytes & 0xF8) == 0xF0)
            codePoint = *bytes & 0x07, trailing = 3;
        else
        {
            // A stray continuation byte or impossible lead is skipped alone, so decoding resumes
            // at the next byte.
            ++bytes;
            continue;
        }
        ++bytes;
        bool valid = true;
        for (int i = 0; i < trailing; ++i, ++bytes)
        {
            // The terminating zero also fails this test, so a truncated sequence cannot run past
            // the string's end. The failing byte is not consumed: in C3 41, the 41 is read again
            // as a lead and still yields "A".
            if ((*bytes & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (*bytes & 0x3F);
        }
        if (!valid || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            continue;
        // Code points above 0xFFFF need a surrogate pair. 0x1F600 minus 0x10000 is 0xF600, whose
        // top ten bits 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
        if (codePoint >= 0x10000)
        {
            codePoint -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (codePoint >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (codePoint & 0x3FF)));
        }
        else
            out.push_back(static_cast<uint16_t>(codePoint));
    }
}

void translateEvent(const SDL_Event& event, std::vector<WindowEvent>& out)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(event.key, out);
        break;
    case SDL_TEXTINPUT:
    {
        std::vector<uint16_t> units;
        appendUtf16(event.text.text, units);
        // A surrogate pair becomes two consecutive Char records, high half first, so a consumer
        // must join them.
        for (uint16_t unit : units)
        {
            WindowEvent character = make(WindowEvent::Kind::Char, event.text.windowID);
            character.character = unit;
            out.push_back(character);
        }
        break;
    }
    case SDL_MOUSEMOTION:
    {
        WindowEvent move = make(WindowEvent::Kind::MouseMove, event.motion.windowID);
        move.x = static_cast<uint32_t>(event.motion.x);
        move.y = static_cast<uint32_t>(event.motion.y);
        move.buttons = buttonsFromState(event.motion.state);
        out.push_back(move);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        uint32_t button = buttonFromSdl(event.button.button);
        if (button == 0)
            break;
        WindowEvent press =
            make(event.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::ButtonDown : WindowEvent::Kind::ButtonUp,
                 event.button.windowID);
        press.buttons = button;
        press.x = static_cast<uint32_t>(event.button.x);
        press.y = static_cast<uint32_t>(event.button.y);
        out.push_back(press);
        break;
    }
    case SDL_WINDOWEVENT:
        translateWindowEvent(event.window, out);
        break;
    case SDL_QUIT: // the process was asked to end (a signal, the session closing)
        out.push_back(make(WindowEvent::Kind::CloseRequest, 0));
        break;
    default:
        break;
    }
}

// Does not clear the vector first, so a caller reusing it must empty it between polls.
void pollWindowEvents(std::vector<WindowEvent>& out)
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        translateEvent(event, out);
}
}
