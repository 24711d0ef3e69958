/*
 * Walks upstream depth-first from a block, keeping its own stack of frames, and reports a cycle
 * when a connection leads to a block that is still on that stack. A frame remembers its next input
 * and connection, so the walk resumes there once a branch is finished.
 */
#include "engine/common/blox/upstream_cycle.h"

#include "engine/common/blox/block.h"

#include <unordered_map>
#include <vector>

namespace Blox
{
namespace
{
// A block with no mark is unvisited. Done blocks are skipped, so two inputs fed by one source make
// no cycle.
enum class Mark
{
    OnPath,
    Done,
};

struct Frame
{
    const Block* block;
    std::size_t input;
    std::size_t connection;
};

// The next upstream block of the frame's block, advancing the frame past it; null when none is left.
const Block* nextUpstream(Frame& frame)
{
    while (frame.input < frame.block->getNumInputs())
    {
        const Input& input = frame.block->getInput(frame.input);
        if (frame.connection < input.getNumConnections())
            return &input.getOutput(frame.connection++).block();
        ++frame.input;
        frame.connection = 0;
    }
    return nullptr;
}
}

bool hasUpstreamCycle(const Block& start, const std::function<bool(const Block&)>& isBoundary)
{
    std::unordered_map<const Block*, Mark> marks;
    std::vector<Frame> path;
    auto enter = [&](const Block& block) {
        marks[&block] = Mark::OnPath;
        path.push_back({&block, 0, 0});
    };
    enter(start);
    while (!path.empty())
    {
        Frame& frame = path.back();
        const bool stopsHere = isBoundary && isBoundary(*frame.block);
        const Block* upstream = stopsHere ? nullptr : nextUpstream(frame);
        if (!upstream)
        {
            // Mark before popping, because frame refers into path and dangles after pop_back;
            // enter may also reallocate path.
            marks[frame.block] = Mark::Done;
            path.pop_back();
            continue;
        }
        const auto found = marks.find(upstream);
        if (found == marks.end())
            enter(*upstream);
        else if (found->second == Mark::OnPath)
            return true;
    }
    return false;
}
}
