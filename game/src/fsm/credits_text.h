#pragma once

#include <string>
#include <vector>

namespace FsmStates
{
// The credits file turned into lines: UTF-8 text made wide, split at every
// line feed with the empty pieces dropped (a carriage return stays part of
// its line), each line classified by its first character.
class CreditsText
{
public:
    enum class Kind
    {
        Heading, // "!"
        Section, // "#"
        General,
    };

    struct Line
    {
        Kind kind;
        // Without the marking character.
        std::wstring text;
    };

    // A null text reads as empty.
    static std::vector<Line> split(const char* utf8);
};
}
