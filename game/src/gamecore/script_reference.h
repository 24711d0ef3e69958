#pragma once

#include <string>

namespace Gamecore
{
// A script file path, optionally followed by "#" and the name of a global
// function defined in that file ("/scripts/door.lua#onOpen").
struct ScriptReference
{
    std::string file;
    std::string function; // empty: the whole file runs

    // Splits at the last "#"; without one the whole text is the file.
    static ScriptReference split(const std::string& reference)
    {
        const std::size_t hash = reference.rfind('#');
        if (hash == std::string::npos)
            return {reference, {}};
        return {reference.substr(0, hash), reference.substr(hash + 1)};
    }

    std::string join() const { return function.empty() ? file : file + "#" + function; }
};
}
