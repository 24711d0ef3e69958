#include "game/src/spec/menu/profile_name.h"

#include "engine/internals/physfs_ext/physfs_ext.h"

#include <locale>

namespace FsmStates::MenuStates
{
namespace
{
bool isWhiteSpace(wchar_t character, const std::locale& locale)
{
    return std::isspace(character, locale) || std::isblank(character, locale);
}
}

std::string profileNameFromText(const std::wstring& text)
{
    // Trimmed as characters, not bytes: the locale knows wide spaces that
    // take several bytes in UTF-8.
    const std::locale locale;
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isWhiteSpace(text[first], locale))
        ++first;
    while (last > first && isWhiteSpace(text[last - 1], locale))
        --last;
    return PhysFsExt::wstringToUtf8(text.substr(first, last - first).c_str());
}
}
