#pragma once

#include <string>

namespace Gui
{
// The keyboard layout text input uses, named by its eight-digit hexadecimal
// layout id. Edit boxes switch to their manager's layout while focused.
namespace PlatformSpecific
{
std::string getKeyboardLayout();
// False, with the previous layout active again, when the layout cannot be
// loaded or another one became active instead.
bool setKeyboardLayout(const std::string& name);
// Whether setKeyboardLayout would succeed; the active layout is kept.
bool canSetKeyboardLayout(const std::string& name);
}
}
