/*
 * Turns the words and hexadecimal texts of layout elements into engine values; alignment words
 * must match exactly, while an unreadable colour gives the caller's fallback.
 */
#include "engine/internals/engine/gui/src/layout_attributes.h"

#include <cstdio>

namespace Gui::LayoutAttributes
{
TextAlignHor horizontalAlignment(const std::string& word)
{
    if (word == "left")
        return TAH_Left;
    if (word == "center")
        return TAH_Center;
    if (word == "right")
        return TAH_Right;
    throw ExceptionXml_BadValueFormat();
}

TextAlignVert verticalAlignment(const std::string& word)
{
    if (word == "top")
        return TAV_Top;
    if (word == "center")
        return TAV_Center;
    if (word == "bottom")
        return TAV_Bottom;
    throw ExceptionXml_BadValueFormat();
}

std::uint32_t colourOr(const char* text, std::uint32_t fallback)
{
    unsigned int value = 0;
    // Missing alpha digits are not filled in: "FF00" gives 0x0000FF00.
    return text && std::sscanf(text, "%8X", &value) == 1 ? std::uint32_t(value) : fallback;
}
}
