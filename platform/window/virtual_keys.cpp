/*
 * Maps SDL's physical keys to Windows virtual-key codes and to the control characters they type.
 * The code table is filled at compile time, first from runs of consecutive keys and then from the
 * named pairs, so a lookup is a range check and one array read. Control characters come from a
 * separate switch that does not use the table.
 */
#include "platform/window/virtual_keys.h"

#include <SDL_scancode.h>

#include <array>

namespace Platform
{
namespace
{
struct KeyPair
{
    SDL_Scancode scancode;
    uint8_t virtualKey;
};

// Keys whose code does not follow from a run of letters, digits or function keys.
constexpr KeyPair namedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_SPACE, 0x20},
    {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_LSHIFT, 0x10},
    {SDL_SCANCODE_RSHIFT, 0x10},
    {SDL_SCANCODE_LCTRL, 0x11},
    {SDL_SCANCODE_RCTRL, 0x11},
    {SDL_SCANCODE_LALT, 0x12},
    {SDL_SCANCODE_RALT, 0x12},
    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
};

// The table starts zeroed, so a scancode that no step below fills reads as 0, meaning no virtual
// key.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> buildTable()
{
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (int i = 0; i < 26; ++i)
        table[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
    // SDL places 0 after 9, while ASCII has it before 1, so 0 is set apart from the run. The
    // keypad digits below need the same.
    for (int i = 0; i < 9; ++i)
        table[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
    table[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i)
        table[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(0x70 + i);
    // A second loop because SDL's scancodes jump between F12 and F13, although the virtual keys
    // continue from 0x7B to 0x7C.
    for (int i = 0; i < 12; ++i)
        table[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(0x7C + i);
    for (int i = 0; i < 9; ++i)
        table[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(0x61 + i);
    table[SDL_SCANCODE_KP_0] = 0x60;
    for (const KeyPair& key : namedKeys)
        table[key.scancode] = key.virtualKey;
    return table;
}

constexpr auto virtualKeys = buildTable();
}

uint32_t virtualKeyFromScancode(int32_t scancode)
{
    // Must come before the cast, which would turn -1 into a huge index.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return virtualKeys[static_cast<size_t>(scancode)];
}

uint16_t controlCharacterFor(int32_t scancode, bool ctrlHeld)
{
    switch (scancode)
    {
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 13;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    default:
        break;
    }
    // Letter scancodes are consecutive, so Ctrl+C gives 2 + 1 = 3. The keys above return the same
    // character with or without Ctrl.
    if (ctrlHeld && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<uint16_t>(scancode - SDL_SCANCODE_A + 1);
    return 0;
}
}
