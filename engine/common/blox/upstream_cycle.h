#pragma once

#include <functional>

namespace Blox
{
class Block;

// Whether following connections upstream from start (each input to the block
// of its connected outputs) ever comes back to a block on the current path.
// The walk does not go above blocks for which isBoundary answers true: a
// parameter written by a modifier that reads it is a loop by design, not a
// cycle. Iterative, so a long chain cannot exhaust the stack.
bool hasUpstreamCycle(const Block& start, const std::function<bool(const Block&)>& isBoundary = {});
}
