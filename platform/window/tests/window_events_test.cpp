/*
 * Feeds hand-built SDL events and scancodes to the translation code and compares what comes out,
 * without opening a window. The key test looks up single scancodes. The event tests pass one SDL
 * event at a time to translateEvent and inspect the resulting list, because one event may yield
 * several: a key press can also type a character, and a text event yields one entry per UTF-16
 * unit.
 */
#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace Platform
{
namespace
{
TEST(VirtualKeysTest, PhysicalKeysMapToUsLayoutCodes)
{
    struct Case
    {
        SDL_Scancode scancode;
        uint32_t virtualKey;
    };
    // Letters and digits map to their ASCII codes. Keys that exist twice share one code, as with
    // both Shift keys and both Enter keys, while keypad digits keep codes apart from the main row.
    // The last two rows have no virtual key and must give 0.
    const Case cases[] = {
        {SDL_SCANCODE_A, 'A'},           {SDL_SCANCODE_Z, 'Z'},
        {SDL_SCANCODE_Q, 'Q'},           {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_1, '1'},           {SDL_SCANCODE_9, '9'},
        {SDL_SCANCODE_F1, 0x70},         {SDL_SCANCODE_F12, 0x7B},
        {SDL_SCANCODE_F13, 0x7C},        {SDL_SCANCODE_RETURN, 0x0D},
        {SDL_SCANCODE_KP_ENTER, 0x0D},   {SDL_SCANCODE_ESCAPE, 0x1B},
        {SDL_SCANCODE_BACKSPACE, 0x08},  {SDL_SCANCODE_TAB, 0x09},
        {SDL_SCANCODE_SPACE, 0x20},      {SDL_SCANCODE_LEFT, 0x25},
        {SDL_SCANCODE_UP, 0x26},         {SDL_SCANCODE_RIGHT, 0x27},
        {SDL_SCANCODE_DOWN, 0x28},       {SDL_SCANCODE_PAGEUP, 0x21},
        {SDL_SCANCODE_HOME, 0x24},       {SDL_SCANCODE_DELETE, 0x2E},
        {SDL_SCANCODE_INSERT, 0x2D},     {SDL_SCANCODE_LSHIFT, 0x10},
        {SDL_SCANCODE_RSHIFT, 0x10},     {SDL_SCANCODE_LCTRL, 0x11},
        {SDL_SCANCODE_RALT, 0x12},       {SDL_SCANCODE_LGUI, 0x5B},
        {SDL_SCANCODE_KP_0, 0x60},       {SDL_SCANCODE_KP_9, 0x69},
        {SDL_SCANCODE_KP_PLUS, 0x6B},    {SDL_SCANCODE_KP_PERIOD, 0x6E},
        {SDL_SCANCODE_SEMICOLON, 0xBA},  {SDL_SCANCODE_EQUALS, 0xBB},
        {SDL_SCANCODE_COMMA, 0xBC},      {SDL_SCANCODE_MINUS, 0xBD},
        {SDL_SCANCODE_PERIOD, 0xBE},     {SDL_SCANCODE_SLASH, 0xBF},
        {SDL_SCANCODE_GRAVE, 0xC0},      {SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {SDL_SCANCODE_BACKSLASH, 0xDC},  {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
        {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_PAUSE, 0x13},
        {SDL_SCANCODE_UNKNOWN, 0},       {SDL_SCANCODE_MUTE, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyFromScancode(c.scancode), c.virtualKey) << SDL_GetScancodeName(c.scancode);
    // One below and one past the valid scancodes: both must give 0 and not index the table.
    EXPECT_EQ(virtualKeyFromScancode(-1), 0u);
    EXPECT_EQ(virtualKeyFromScancode(SDL_NUM_SCANCODES), 0u);
}

// Builds a key event for window 7, an id the tests look for afterwards. The other fields stay
// zero, so no modifier is held unless one is passed.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, Uint16 modifiers = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = 7;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    return event;
}

// Turns events into short strings so that kinds, codes and their order compare as one list. Enter,
// for example, becomes "down 13" followed by "char 13".
std::vector<std::string> describe(const std::vector<WindowEvent>& events)
{
    std::vector<std::string> lines;
    for (const WindowEvent& event : events)
        switch (event.kind)
        {
        case WindowEvent::Kind::KeyDown:
            lines.push_back("down " + std::to_string(event.key));
            break;
        case WindowEvent::Kind::KeyUp:
            lines.push_back("up " + std::to_string(event.key));
            break;
        case WindowEvent::Kind::Char:
            lines.push_back("char " + std::to_string(event.character));
            break;
        // Keeps a place in the list for any other kind, so an unexpected event makes the
        // comparison fail.
        default:
            lines.emplace_back("other");
        }
    return lines;
}

// Keys that type control characters give them as a key message would.
TEST(WindowEventsTest, KeysAndTheCharactersTheyType)
{
    struct Case
    {
        const char* name;
        SDL_Event event;
        std::vector<std::string> expected;
    };
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = 7;
    std::strcpy(text.text.text, "a\xC3\xA9\xF0\x9F\x99\x82"); // a, e acute, a smiley outside the BMP
    // A plain letter gives only "down", as its character arrives in a separate text event, whereas
    // Ctrl+C types 3, the letter's place in the alphabet. Alt suppresses the character of Enter.
    // The smiley is U+1F642: less 0x10000 that leaves 0xF642, whose upper ten bits give 0xD83D
    // (55357) and lower ten 0xDE42 (56898).
    const Case cases[] = {
        {"letter", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A), {"down 65"}},
        {"release", keyEvent(SDL_KEYUP, SDL_SCANCODE_A), {"up 65"}},
        {"enter", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), {"down 13", "char 13"}},
        {"backspace", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), {"down 8", "char 8"}},
        {"escape", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), {"down 27", "char 27"}},
        {"ctrl+c", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL), {"down 67", "char 3"}},
        {"alt+enter", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT), {"down 13"}},
        {"text", text, {"char 97", "char 233", "char 55357", "char 56898"}},
    };
    for (const Case& c : cases)
    {
        std::vector<WindowEvent> events;
        translateEvent(c.event, events);
        EXPECT_EQ(describe(events), c.expected) << c.name;
        // Each event made from one SDL event must carry its window id, including the characters.
        for (const WindowEvent& event : events)
            EXPECT_EQ(event.windowId, 7u) << c.name;
    }
}

TEST(WindowEventsTest, MouseAndWindowEvents)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = -3;
    motion.motion.y = 40;
    // Both bits are set to show that held buttons are combined, not reported one at a time.
    motion.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    std::vector<WindowEvent> events;
    translateEvent(motion, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WindowEvent::Kind::MouseMove);
    // As 32 unsigned bits, -3 is 4294967293.
    EXPECT_GT(events[0].x, 0x7FFFFFFFu) << "left of the window is a large unsigned value";
    EXPECT_EQ(events[0].y, 40u);
    EXPECT_EQ(events[0].buttons, uint32_t(WindowEvent::Left | WindowEvent::Right));

    struct Case
    {
        Uint8 windowEvent;
        WindowEvent::Kind kind;
    };
    const Case cases[] = {{SDL_WINDOWEVENT_LEAVE, WindowEvent::Kind::MouseLeave},
                          {SDL_WINDOWEVENT_FOCUS_GAINED, WindowEvent::Kind::FocusGained},
                          {SDL_WINDOWEVENT_FOCUS_LOST, WindowEvent::Kind::FocusLost},
                          {SDL_WINDOWEVENT_MINIMIZED, WindowEvent::Kind::Minimized},
                          {SDL_WINDOWEVENT_CLOSE, WindowEvent::Kind::CloseRequest}};
    for (const Case& c : cases)
    {
        SDL_Event window{};
        window.type = SDL_WINDOWEVENT;
        window.window.event = c.windowEvent;
        // Emptied so that the count below belongs to this event alone.
        events.clear();
        translateEvent(window, events);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, c.kind);
    }

    // A quit concerns the whole application, so it asks for the same close as a window's close
    // button but carries window id 0.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    events.clear();
    translateEvent(quit, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WindowEvent::Kind::CloseRequest);
    EXPECT_EQ(events[0].windowId, 0u);
}
}
}
