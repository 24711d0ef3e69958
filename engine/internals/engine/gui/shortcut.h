#pragma once

#include <optional>
#include <string>

namespace Gui
{
// The key of a button's or check box's shortcut: a key code (Windows
// virtual-key code, as the window sends it) or a typed character.
struct Shortcut
{
    enum Kind : int
    {
        KeyCode = 0,
        Character = 1,
    };

    Kind kind = KeyCode;
    int value = 0;

    bool operator<(const Shortcut& other) const { return kind != other.kind ? kind < other.kind : value < other.value; }
    bool operator==(const Shortcut& other) const { return kind == other.kind && value == other.value; }
};

// "scan code 0x%02X" for key codes, "'%c'" for characters.
std::string shortcutKeyName(const Shortcut& shortcut);

// The shortcut a layout names: a key word ("enter", "esc", "f5", ...) or any
// other single character; none for other texts.
std::optional<Shortcut> shortcutFromName(const std::string& name);
}
