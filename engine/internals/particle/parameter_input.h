#pragma once

// The value type of a block connection from a modifier's output into a
// parameter block's input: no values flow along it, it names the parameter
// whose per-particle values the modifier writes.
template <class T>
struct ParameterInput
{
};
