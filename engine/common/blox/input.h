#pragma once

#include "engine/common/blox/connector.h"

#include <vector>

namespace Blox
{
class Output;
class Input;

// What an output asks of the input at the other end of a connection.
class InputForOutput
{
public:
    virtual ~InputForOutput() = default;

protected:
    friend class Output;

    // The typed compatibility test.
    virtual bool isOutputConnectionPossible(const Output& output) const = 0;
    virtual void addConnection(Output& output) = 0;
    virtual void onConnectionBroken(Output& output) = 0;
};

// An input connector. A single-connection input that is connected anew
// first drops its old connection on both ends.
class Input : public Connector, public InputForOutput
{
public:
    Input(Block& block, std::wstring name, bool multipleConnections)
        : Connector(block, std::move(name)), multipleConnections_(multipleConnections)
    {
    }
    // Breaks every connection, so no output keeps a dangling peer.
    ~Input() override;

    std::size_t getNumConnections() const override { return outputs_.size(); }
    Connector& getConnection(std::size_t index) const override;
    Output& getOutput(std::size_t index) const { return *outputs_.at(index); }
    bool isConnectionPossible(const Connector& other) const override;
    void connect(Connector& other) override;
    void breakConnection(Connector& peer) override;

    // Both ends; an incompatible output is logged and connected anyway
    // (callers test isConnectionPossible first when the data may be wrong).
    void connectOutput(Output& output);
    // Both ends; a connection that does not exist is logged and nothing changes.
    void breakConnection(Output& output);
    void breakAllConnections();
    bool hasConnectionWith(const Connector& peer) const;

protected:
    void addConnection(Output& output) override;
    void onConnectionBroken(Output& output) override;

private:
    std::vector<Output*> outputs_;
    bool multipleConnections_;
};
}
