/*
 * Holds the output's half of each link and mirrors every change to the input at the other end. Its
 * own list changes first, then the input's through InputForOutput, whichever end the caller
 * started from the result is the same pair of entries.
 */
#include "engine/common/blox/output.h"

#include "engine/common/blox/input.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace Blox
{
// Done in this body because inputs_ is still alive and the virtual hooks still resolve to
// Output's.
Output::~Output()
{
    breakAllConnections();
}

Connector& Output::getConnection(std::size_t index) const
{
    return *inputs_.at(index);
}

bool Output::isConnectionPossible(const Connector& other) const
{
    const auto* input = dynamic_cast<const Input*>(&other);
    if (!input)
        return false;
    const InputForOutput& peer = *input;
    return peer.isOutputConnectionPossible(*this) && isInputConnectionPossible(*input);
}

void Output::connect(Connector& other)
{
    connectInput(dynamic_cast<Input&>(other));
}

void Output::breakConnection(Connector& peer)
{
    if (auto* input = dynamic_cast<Input*>(&peer))
        breakConnection(*input);
    else
        ORB_CHECK(hasConnectionWith(peer));
}

void Output::connectInput(Input& input)
{
    ORB_CHECK(isConnectionPossible(input));
    addConnection(input);
    static_cast<InputForOutput&>(input).addConnection(*this);
}

void Output::breakConnection(Input& input)
{
    ORB_CHECK(hasConnectionWith(input));
    if (!hasConnectionWith(input))
        return;
    onConnectionBroken(input);
    static_cast<InputForOutput&>(input).onConnectionBroken(*this);
}

void Output::breakAllConnections()
{
    // Each break removes the last entry, so the loop ends and no iterator outlives a change.
    while (!inputs_.empty())
        breakConnection(*inputs_.back());
}

bool Output::hasConnectionWith(const Connector& peer) const
{
    return std::any_of(inputs_.begin(), inputs_.end(), [&peer](const Input* input) { return input == &peer; });
}

void Output::addConnection(Input& input)
{
    if (hasConnectionWith(input))
        return;
    // Moving a single-connection output from one input to another drops the old link on both ends
    // before the new one is recorded.
    if (!multipleConnections_)
        breakAllConnections();
    inputs_.push_back(&input);
}

void Output::onConnectionBroken(Input& input)
{
    const auto found = std::find(inputs_.begin(), inputs_.end(), &input);
    if (found == inputs_.end())
    {
        ORB_NOENTRY();
        return;
    }
    inputs_.erase(found);
}
}
