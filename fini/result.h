#pragma once

namespace Fini
{
class StateDesc;

// The outcome of a reaction, or of dispatching an event in one state.
struct Result
{
    enum class Kind : int
    {
        Unhandled = 0,
        Handled = 1,
        Transited = 2,
    };

    Kind kind = Kind::Unhandled;
    // The least common ancestor of a transition, null otherwise.
    const StateDesc* lca = nullptr;

    static Result unhandled() { return {Kind::Unhandled, nullptr}; }
    static Result handled() { return {Kind::Handled, nullptr}; }
    static Result transited(const StateDesc* lca) { return {Kind::Transited, lca}; }
};
}
