#pragma once

#include <optional>
#include <vector>

namespace Fini
{
class StateDesc;

// One orthogonal region of a state descriptor: its child states, of which one
// is active at a time, and the child entered by default.
class RegionDesc
{
public:
    RegionDesc(unsigned index, StateDesc* owner) : index_(index), owner_(owner) {}
    RegionDesc(const RegionDesc&) = delete;
    RegionDesc& operator=(const RegionDesc&) = delete;

    // Appends the child and makes this region its parent.
    void addState(StateDesc* child);
    void setInitialState(const StateDesc* child) { initialState_ = child; }
    const StateDesc* getInitialState() const { return initialState_; }

    unsigned getIndex() const { return index_; }
    const StateDesc* getOwner() const { return owner_; }
    unsigned getNumStates() const { return static_cast<unsigned>(states_.size()); }
    const StateDesc* getState(unsigned n) const { return states_[n]; }

    // The children are never active together, so they share one area as large
    // as the largest child's subtree; a region without children has one empty
    // offset word.
    unsigned getSubtreeSize() const;
    // Where the area lies within the owner's children area.
    unsigned getSlotOffset() const { return slotOffset_ ? *slotOffset_ : computeSlotOffset(); }

    // The child to enter on the way to target: the first that is the target or
    // holds it, else the initial state (null when there is none).
    const StateDesc* childToEnter(const StateDesc* target) const;

private:
    unsigned computeSlotOffset() const;

    unsigned index_;
    StateDesc* owner_;
    std::vector<const StateDesc*> states_;
    const StateDesc* initialState_ = nullptr;
    mutable std::optional<unsigned> subtreeSize_;
    mutable std::optional<unsigned> slotOffset_;
};
}
