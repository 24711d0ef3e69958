#pragma once

#include <cstddef>
#include <string>

namespace Blox
{
class Block;

// One end point of a block: an input or an output. Connections join an
// output to an input of exactly the same value type.
class Connector
{
public:
    enum Edge
    {
        Left = 0,
        Right = 1,
    };

    Connector(Block& block, std::wstring name) : block_(block), name_(std::move(name)) {}
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;
    virtual ~Connector() = default;

    virtual std::size_t getNumConnections() const = 0;
    // The index is checked (std::out_of_range).
    virtual Connector& getConnection(std::size_t index) const = 0;
    // False for two connectors of one kind or of different value types.
    virtual bool isConnectionPossible(const Connector& other) const = 0;
    // The other must be of the opposite kind, else std::bad_cast.
    virtual void connect(Connector& other) = 0;
    virtual void breakConnection(Connector& peer) = 0;

    Block& block() const { return block_; }
    const std::wstring& name() const { return name_; }

    // Editor placement: which edge of the block, and the anchor inside it.
    int edge() const { return edge_; }
    int anchorX() const { return anchorX_; }
    int anchorY() const { return anchorY_; }

private:
    Block& block_;
    std::wstring name_;
    int edge_ = Left;
    int anchorX_ = 0;
    int anchorY_ = 0;
};
}
