/*
 * FunctionName takes the signature as a character array, finds the end of the name with
 * parameterListStart() and its start with nameStart(), and copies what lies between. In "void
 * Rs::ResourceSystem::threadFunc()" these are positions 35 and 5. Everything is constexpr, so a
 * log macro can keep the result in a static constant.
 */
#pragma once

#include <cstddef>

// The qualified name of a function ("Rs::ResourceSystem::threadFunc") cut at
// compile time out of the compiler's full signature, so log lines stay short.
namespace LoggerDetail
{
constexpr bool startsWith(const char* text, std::size_t length, std::size_t at, const char* word)
{
    for (std::size_t i = 0; word[i]; ++i)
        if (at + i >= length || text[at + i] != word[i])
            return false;
    return true;
}

constexpr bool isIdentifierChar(char c)
{
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Position of the '(' that opens the parameter list, or length when none.
constexpr std::size_t parameterListStart(const char* text, std::size_t length)
{
    int angleDepth = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        // A match means i + 8 is at most length, where the literal's terminating zero stands, so
        // the last read stays in bounds. Testing the neighbours keeps a name such as operators
        // from matching.
        const bool operatorWord = startsWith(text, length, i, "operator") &&
                                  (i == 0 || !isIdentifierChar(text[i - 1])) && !isIdentifierChar(text[i + 8]);
        if (operatorWord)
        {
            // The symbols of operator< or operator-> would upset angleDepth, so the scan goes
            // straight to the next '('. The pair in operator() belongs to the name.
            i += 8;
            if (startsWith(text, length, i, "()"))
                i += 2;
            while (i < length && text[i] != '(')
                ++i;
            return i;
        }
        if (text[i] == '<')
            ++angleDepth;
        else if (text[i] == '>')
            --angleDepth;
        else if (text[i] == '(' && angleDepth == 0 && !startsWith(text, length, i, "(anonymous"))
            return i;
    }
    return length;
}

// Start of the qualified name: after the return type and any '*' or '&'.
constexpr std::size_t nameStart(const char* text, std::size_t end)
{
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i < end; ++i)
    {
        // Stopping here keeps the space in operator bool from cutting the name.
        if (startsWith(text, end, i, "operator") && (i == 0 || !isIdentifierChar(text[i - 1])))
            break;
        const char c = text[i];
        // Spaces inside template arguments or "(anonymous namespace)" do not end the return type.
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (c == ' ' && depth == 0)
            start = i + 1;
    }
    while (start < end && (text[start] == '*' || text[start] == '&'))
        ++start;
    return start;
}

template <std::size_t N>
struct FunctionName
{
    char text[N] = {};

    constexpr explicit FunctionName(const char (&signature)[N])
    {
        const std::size_t length = N - 1;
        const std::size_t end = parameterListStart(signature, length);
        std::size_t out = 0;
        for (std::size_t i = nameStart(signature, end); i < end; ++i)
            text[out++] = signature[i];
        text[out] = '\0';
    }
};
}
