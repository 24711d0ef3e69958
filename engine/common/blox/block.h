#pragma once

#include "engine/common/blox/input.h"
#include "engine/common/blox/output.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Blox
{
// A node of the block graph with its typed connectors. A connector's index
// in its list is the index that layout files use.
class Block
{
public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    // Inputs first, then outputs; every connection is broken on both ends.
    virtual ~Block();

    std::size_t getNumInputs() const { return inputs_.size(); }
    std::size_t getNumOutputs() const { return outputs_.size(); }
    // Checked: an index past the end throws std::out_of_range.
    Input& getInput(std::size_t index) const { return *inputs_.at(index); }
    Output& getOutput(std::size_t index) const { return *outputs_.at(index); }

    // The place in a layout editor; saved with the layout.
    float posX() const { return posX_; }
    float posY() const { return posY_; }
    void setPosition(float x, float y)
    {
        posX_ = x;
        posY_ = y;
    }

    // The size in a layout editor, derived from the connectors by each block kind.
    int width() const { return width_; }
    int height() const { return height_; }

protected:
    // Returns the connector, now owned by the block.
    template <class C>
    C& addInput(std::unique_ptr<C> input)
    {
        C& added = *input;
        inputs_.push_back(std::move(input));
        return added;
    }
    template <class C>
    C& addOutput(std::unique_ptr<C> output)
    {
        C& added = *output;
        outputs_.push_back(std::move(output));
        return added;
    }
    void setSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }

private:
    float posX_ = 0.0f;
    float posY_ = 0.0f;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::unique_ptr<Input>> inputs_;
    std::vector<std::unique_ptr<Output>> outputs_;
};
}
