/*
 * Cuts the credits text into non-empty lines and turns a leading mark into the line's kind.
 */
#include "game/src/fsm/credits_text.h"

#include "engine/internals/physfs_ext/physfs_ext.h"

namespace FsmStates
{
namespace
{
// The piece must not be empty, since its first character is read; split passes no empty ones.
CreditsText::Line classify(std::wstring piece)
{
    if (piece.front() == L'!')
        return {CreditsText::Kind::Heading, piece.substr(1)};
    if (piece.front() == L'#')
        return {CreditsText::Kind::Section, piece.substr(1)};
    return {CreditsText::Kind::General, std::move(piece)};
}
}

std::vector<CreditsText::Line> CreditsText::split(const char* utf8)
{
    const std::wstring text = PhysFsExt::utf8ToWString(utf8);
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            lines.push_back(classify(text.substr(start, end - start)));
        // Steps over the line feed. "A\n\nB" gives start 2, 3 and then 5, which is past the size 4
        // and ends the loop.
        start = end + 1;
    }
    return lines;
}
}
