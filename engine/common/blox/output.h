/*
 * Declares the output end of a connection and the narrow interface through which an input reaches
 * it. Public calls change both ends; the protected hooks change the list of the end they are
 * called on, after the peer has changed its own.
 */
#pragma once

#include "engine/common/blox/connector.h"

#include <vector>

namespace Blox
{
class Input;
class Output;

// What an input asks of the output at the other end of a connection.
class OutputForInput
{
public:
    virtual ~OutputForInput() = default;

protected:
    // Friendship covers calls made through this type only, which is why Input casts to it first.
    friend class Input;

    // The typed compatibility test.
    virtual bool isInputConnectionPossible(const Input& input) const = 0;
    virtual void addConnection(Input& input) = 0;
    virtual void onConnectionBroken(Input& input) = 0;
};

// An output connector; the mirror image of Input.
class Output : public Connector, public OutputForInput
{
public:
    Output(Block& block, std::wstring name, bool multipleConnections)
        : Connector(block, std::move(name)), multipleConnections_(multipleConnections)
    {
    }
    ~Output() override;

    std::size_t getNumConnections() const override { return inputs_.size(); }
    Connector& getConnection(std::size_t index) const override;
    Input& getInput(std::size_t index) const { return *inputs_.at(index); }
    bool isConnectionPossible(const Connector& other) const override;
    void connect(Connector& other) override;
    void breakConnection(Connector& peer) override;

    void connectInput(Input& input);
    void breakConnection(Input& input);
    void breakAllConnections();
    bool hasConnectionWith(const Connector& peer) const;

protected:
    void addConnection(Input& input) override;
    void onConnectionBroken(Input& input) override;

private:
    // Not owned, in connection order. Each input listed here lists this output too, so either end
    // can clean up when destroyed.
    std::vector<Input*> inputs_;
    bool multipleConnections_;
};
}
