#pragma once

#include <stdexcept>
#include <string>

// A font description, its TrueType file or its face cannot be used; the
// reason was logged before.
class FontException : public std::runtime_error
{
public:
    explicit FontException(const std::string& what) : std::runtime_error(what) {}
};
