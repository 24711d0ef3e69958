#pragma once

#include "engine/internals/engine/gui/shortcut.h"

#include <string>
#include <vector>

namespace Gui
{
// The shortcuts of a "shortcuts" attribute: words between ";" kept as they
// are (spaces too), looked up lower-cased; unknown words are logged with the
// loader's name and skipped.
std::vector<Shortcut> parseShortcutWords(const std::string& text, const char* loaderName);
}
