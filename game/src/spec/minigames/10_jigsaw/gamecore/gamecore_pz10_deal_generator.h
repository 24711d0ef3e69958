#pragma once

#include <cstdint>
#include <optional>

namespace Gamecore::Puzzles::Jigsaw
{
// The draws that place dealt pieces: a multiplicative generator seeded from
// Random15 on its first draw. Each game holds its own, so that games run one
// after another in a process do not see each other's draws.
class DealGenerator
{
public:
    // A value in [-1, 1).
    float next();

private:
    std::optional<std::uint32_t> state_;
};
}
