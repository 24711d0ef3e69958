#pragma once

#include <stdexcept>

namespace Platform
{
// There is no display to open the game's window on; the text says why.
class NoDisplayError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
}
