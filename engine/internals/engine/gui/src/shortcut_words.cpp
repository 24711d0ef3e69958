/*
 * Splits a text into words and looks each one up with shortcutFromName(), keeping the order and
 * any duplicates. "Esc;F5" yields key codes 0x1B and 0x74.
 */
#include "engine/internals/engine/gui/src/shortcut_words.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <boost/tokenizer.hpp>
#include <cctype>

namespace Gui
{
std::vector<Shortcut> parseShortcutWords(const std::string& text, const char* loaderName)
{
    std::vector<Shortcut> shortcuts;
    // The separator drops empty words by default, so "a;;b" gives two words and no error.
    const boost::char_separator<char> separator(";");
    for (const std::string& word : boost::tokenizer<boost::char_separator<char>>(text, separator))
    {
        std::string lowered = word;
        // Taking unsigned char matters because tolower() is undefined for negative values.
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (const std::optional<Shortcut> shortcut = shortcutFromName(lowered))
            shortcuts.push_back(*shortcut);
        else
            ORB_LOG_ERROR("%s: unrecognized shortcut key \"%s\"", loaderName, word.c_str());
    }
    return shortcuts;
}
}
