/*
 * Ties connectors to a value type: each end accepts a peer only if dynamic_cast finds the opposite
 * template with the same T.
 */
#pragma once

#include "engine/common/blox/input.h"
#include "engine/common/blox/output.h"

namespace Blox
{
// Declared ahead because the two templates name each other in their casts.
template <class T>
class OutputTyped;

// Accepts exactly the outputs of the same value type; there is no conversion.
template <class T>
class InputTyped : public Input
{
public:
    using Input::Input;

protected:
    bool isOutputConnectionPossible(const Output& output) const override
    {
        return dynamic_cast<const OutputTyped<T>*>(&output) != nullptr;
    }
};

template <class T>
class OutputTyped : public Output
{
public:
    using Output::Output;

protected:
    bool isInputConnectionPossible(const Input& input) const override
    {
        return dynamic_cast<const InputTyped<T>*>(&input) != nullptr;
    }
};
}
