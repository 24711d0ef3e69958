/*
 * Keeps an input's list of outputs in step with each output's list of inputs. Connecting or
 * breaking changes this end first, then calls the peer's hook through OutputForInput.
 * onConnectionBroken edits only its own list, which ends the exchange.
 */
#include "engine/common/blox/input.h"

#include "engine/common/blox/output.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace Blox
{
Input::~Input()
{
    breakAllConnections();
}

Connector& Input::getConnection(std::size_t index) const
{
    return *outputs_.at(index);
}

bool Input::isConnectionPossible(const Connector& other) const
{
    const auto* output = dynamic_cast<const Output*>(&other);
    if (!output)
        return false;
    // The hook is protected, and Input is a friend of OutputForInput, not of Output, so the call
    // goes through that base.
    const OutputForInput& peer = *output;
    return peer.isInputConnectionPossible(*this) && isOutputConnectionPossible(*output);
}

void Input::connect(Connector& other)
{
    connectOutput(dynamic_cast<Output&>(other));
}

void Input::breakConnection(Connector& peer)
{
    if (auto* output = dynamic_cast<Output*>(&peer))
        breakConnection(*output);
    else
        ORB_CHECK(hasConnectionWith(peer));
}

void Input::connectOutput(Output& output)
{
    ORB_CHECK(isConnectionPossible(output));
    addConnection(output);
    static_cast<OutputForInput&>(output).addConnection(*this);
}

void Input::breakConnection(Output& output)
{
    ORB_CHECK(hasConnectionWith(output));
    // ORB_CHECK logs and carries on, so this return is what stops a missing link.
    if (!hasConnectionWith(output))
        return;
    onConnectionBroken(output);
    static_cast<OutputForInput&>(output).onConnectionBroken(*this);
}

void Input::breakAllConnections()
{
    while (!outputs_.empty())
        breakConnection(*outputs_.back());
}

bool Input::hasConnectionWith(const Connector& peer) const
{
    return std::any_of(outputs_.begin(), outputs_.end(), [&peer](const Output* output) { return output == &peer; });
}

void Input::addConnection(Output& output)
{
    // Without this, an input with multiple connections would list a repeated output twice.
    if (hasConnectionWith(output))
        return;
    if (!multipleConnections_)
        breakAllConnections();
    outputs_.push_back(&output);
}

void Input::onConnectionBroken(Output& output)
{
    const auto found = std::find(outputs_.begin(), outputs_.end(), &output);
    if (found == outputs_.end())
    {
        ORB_NOENTRY();
        return;
    }
    outputs_.erase(found);
}
}
