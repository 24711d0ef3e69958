#pragma once

#include "fini/event.h"
#include "fini/region_desc.h"
#include "fini/result.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Fini
{
class Rule;
class StateBase;

// Calls the state's handler for an event of the type the reaction was
// registered for (StateDesc::addReaction); it is never given another type.
using Reaction = Result (*)(StateBase& state, const Event& event);

// Builds the state object in a slot of the machine's block (behind the slot's
// offset word) and returns its StateBase part.
using StateFactory = StateBase* (*)(std::byte* slot);

// The static description of one state class: its place in the tree, its
// numbered regions, how to build it, its reactions and its rules. One exists
// per state class, built on first use and living until the process ends.
//
// Dispatching asks a descriptor for every visited state, so it keeps, per
// event type id, the rule that routes the type and the reaction to it.
class StateDesc
{
public:
    struct ParentLink
    {
        const StateDesc* owner;
        unsigned regionIndex;
    };

    StateDesc() = default;
    StateDesc(const StateDesc&) = delete;
    StateDesc& operator=(const StateDesc&) = delete;
    ~StateDesc();

    // Creates regions up to n when missing.
    RegionDesc& region(unsigned n);
    void setup(StateFactory factory, unsigned objectSize, unsigned paramsSize, const char* typeName);
    // Of the reactions to one event type, the last added answers.
    void addReaction(int eventTypeId, Reaction reaction);
    // Takes ownership; a null rule throws std::invalid_argument.
    void addRule(std::unique_ptr<Rule> rule);

    const std::optional<ParentLink>& getParent() const { return parent_; }
    const StateDesc* getParentDesc() const { return parent_ ? parent_->owner : nullptr; }
    // The region of the parent that holds this state; null for the top state.
    const RegionDesc* getParentRegion() const;

    unsigned getNumRegions() const { return static_cast<unsigned>(regions_.size()); }
    const RegionDesc& getRegion(unsigned n) const { return *regions_[n]; }
    unsigned getNumReactions() const { return static_cast<unsigned>(reactions_.size()); }
    Reaction getReaction(unsigned n) const { return reactions_[n]; }
    unsigned getNumRules() const { return static_cast<unsigned>(rules_.size()); }
    const Rule& getRule(unsigned n) const { return *rules_[n]; }
    const char* getTypeName() const { return typeName_; }

    // The offset word and the object, padded to the alignment unit.
    unsigned getSlotSize() const { return slotSize_; }
    unsigned getParametersSize() const { return paramsSize_; }
    // The slot's place in the machine's state area.
    unsigned getSlotOffset() const { return slotOffset_ ? *slotOffset_ : computeSlotOffset(); }
    // The slot followed by the areas of the regions, region 0 first.
    unsigned getSubtreeSize() const;
    // The distance from the slot to each region's area, region 0 first; empty
    // until the subtree size is known.
    std::span<const unsigned> getRegionAreaOffsets() const { return regionAreaOffsets_; }

    StateBase* construct(std::byte* slot) const;

    // True when d encloses this state (never for the state itself).
    bool hasAncestor(const StateDesc* d) const;
    // The lowest region whose subtree holds d.
    std::optional<unsigned> findRegionOf(const StateDesc* d) const;
    // True when target is, or lies below, another child of the region holding child.
    bool isInOtherBranch(const StateDesc* target, const StateDesc* child) const;

    // The first registered rule that matches, else the default rule.
    const Rule& findRule(const Event& event) const;
    // The first registered rule that matches, or null.
    const Rule* findMatchingRule(const Event& event) const
    {
        if (hasRulesOfAnyType_)
            return findMatchingRuleInOrder(event);
        return entryOf(byType_, event).rule;
    }

    // What the state does with events of one type id.
    struct TypeEntry
    {
        const Rule* rule = nullptr;  // the first rule matching the type
        Reaction reaction = nullptr; // the last reaction to the type
    };
    // Indexed by the event type id; types past its end have neither.
    std::span<const TypeEntry> getTypeTable() const { return byType_; }
    static const TypeEntry& entryOf(std::span<const TypeEntry> table, const Event& event)
    {
        static constexpr TypeEntry kNone;
        const auto type = static_cast<std::size_t>(event.getTypeId());
        return type < table.size() ? table[type] : kNone;
    }

private:
    friend class RegionDesc;

    TypeEntry& entryToFill(int eventTypeId);
    const Rule* findMatchingRuleInOrder(const Event& event) const;
    unsigned computeSlotOffset() const;

    // What dispatching reads, together.
    std::vector<TypeEntry> byType_;
    mutable std::vector<unsigned> regionAreaOffsets_;
    // Set by a rule whose match looks beyond the type: rules are then asked in order.
    bool hasRulesOfAnyType_ = false;

    std::optional<ParentLink> parent_;
    // Held by pointer so that references to regions stay valid while more are added.
    std::vector<std::unique_ptr<RegionDesc>> regions_;
    unsigned slotSize_ = 0;
    unsigned paramsSize_ = 0;
    const char* typeName_ = "";
    StateFactory factory_ = nullptr;
    std::vector<Reaction> reactions_;
    std::vector<std::unique_ptr<Rule>> rules_;
    mutable std::optional<unsigned> subtreeSize_;
    mutable std::optional<unsigned> slotOffset_;
};
}
