/*
 * Translates between key names and shortcuts. A name is tried as "semicolon", then in the table,
 * then as a function key, and last as a single character. Comparison is case-sensitive and the
 * table is lower-case, so callers lower the name first.
 */
#include "engine/internals/engine/gui/shortcut.h"

#include <cstdio>
#include <cstring>

namespace Gui
{
namespace
{
struct KeyName
{
    const char* name;
    int keyCode;
};

// Windows virtual-key codes. The semicolon key sends 0xBA on a US keyboard,
// and on other layouts another character: its shortcut is the character ';'.
constexpr KeyName kKeyNames[] = {
    {"enter", 0x0D},  {"return", 0x0D}, {"escape", 0x1B},    {"esc", 0x1B},  {"spacebar", 0x20}, {"space", 0x20},
    {"delete", 0x2E}, {"del", 0x2E},    {"insert", 0x2D},    {"ins", 0x2D},  {"home", 0x24},     {"end", 0x23},
    {"pageup", 0x21}, {"pgup", 0x21},   {"pagedown", 0x22},  {"pgdn", 0x22}, {"up", 0x26},       {"down", 0x28},
    {"left", 0x25},   {"right", 0x27},  {"backspace", 0x08},
};
} // namespace

std::string shortcutKeyName(const Shortcut& shortcut)
{
    // Large enough for either format, and snprintf() would cut off a longer text rather than
    // overrun the buffer.
    char text[32];
    if (shortcut.kind == Shortcut::KeyCode)
        std::snprintf(text, sizeof(text), "scan code 0x%02X", unsigned(shortcut.value));
    else
        std::snprintf(text, sizeof(text), "'%c'", char(shortcut.value));
    return text;
}

std::optional<Shortcut> shortcutFromName(const std::string& name)
{
    if (name == "semicolon")
        return Shortcut{Shortcut::Character, ';'};
    for (const KeyName& key : kKeyNames)
        if (name == key.name)
            return Shortcut{Shortcut::KeyCode, key.keyCode};
    // The length limit leaves a lone "f" to the single-character case below. "f10" yields number
    // 10 and code 0x70 + 9 = 0x79, while "f0", "f05" and "f13" are rejected.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f')
    {
        int number = 0;
        for (size_t i = 1; i < name.size(); ++i)
        {
            if (name[i] < '0' || name[i] > '9')
                return std::nullopt;
            number = number * 10 + (name[i] - '0');
        }
        if (number >= 1 && number <= 12 && name[1] != '0')
            return Shortcut{Shortcut::KeyCode, 0x70 + number - 1};
        return std::nullopt;
    }
    // The cast keeps bytes above 127 positive where char is signed.
    if (name.size() == 1)
        return Shortcut{Shortcut::Character, static_cast<unsigned char>(name[0])};
    return std::nullopt;
}
}
