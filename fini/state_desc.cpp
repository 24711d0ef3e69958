/*
 * Fills in a state's descriptor at registration and answers questions about the state tree
 * afterwards. Reactions and rules go both into flat lists and into a table indexed by event type
 * id, and lookups leave the table for the ordered rule list only when some rule names no type.
 * Slot offsets and subtree sizes are worked out on first request and kept; setup and the add
 * methods do not reset them, so register the whole tree first.
 */
#include "fini/state_desc.h"

#include "fini/layout.h"
#include "fini/rule.h"
#include "fini/rule_default.h"
#include "fini/state_base.h"

#include <stdexcept>

namespace Fini
{
// Defined here because the header only forward-declares Rule, and destroying the owned rules needs
// the complete type.
StateDesc::~StateDesc() = default;

RegionDesc& StateDesc::region(unsigned n)
{
    // Asking for region 2 of an empty descriptor creates 0, 1 and 2, each numbered by the list
    // size before it is added.
    while (regions_.size() <= n)
        regions_.push_back(std::make_unique<RegionDesc>(static_cast<unsigned>(regions_.size()), this));
    return *regions_[n];
}

void StateDesc::setup(StateFactory factory, unsigned objectSize, unsigned paramsSize, const char* typeName)
{
    factory_ = factory;
    slotSize_ = static_cast<unsigned>(Layout::kWordSize + Layout::alignUp(objectSize));
    paramsSize_ = paramsSize;
    typeName_ = typeName;
}

StateDesc::TypeEntry& StateDesc::entryToFill(int eventTypeId)
{
    // Must come before the cast: -1 would turn into the largest size_t, type + 1 would wrap to 0,
    // and the index would lie far outside the table.
    if (eventTypeId < 0)
        throw std::invalid_argument("Fini::StateDesc: negative event type id");
    const auto type = static_cast<std::size_t>(eventTypeId);
    // Type id 5 on an empty table makes six entries, the first five blank. Growing moves the
    // entries, so the returned reference holds only until the next call.
    if (byType_.size() <= type)
        byType_.resize(type + 1);
    return byType_[type];
}

void StateDesc::addReaction(int eventTypeId, Reaction reaction)
{
    // Overwriting lets the later reaction win in the table, while the list below keeps both.
    entryToFill(eventTypeId).reaction = reaction;
    reactions_.push_back(reaction);
}

void StateDesc::addRule(std::unique_ptr<Rule> rule)
{
    if (!rule)
        throw std::invalid_argument("Fini::StateDesc::addRule: null rule");
    if (const std::optional<int> type = rule->getEventTypeId())
    {
        TypeEntry& entry = entryToFill(*type);
        // The first rule for a type stays. The raw pointer remains good after the move below,
        // which hands over ownership without relocating the rule.
        if (!entry.rule)
            entry.rule = rule.get();
    }
    else
    {
        // The table cannot tell how such a rule ranks against typed ones, so from now on every
        // lookup in this descriptor goes through the list.
        hasRulesOfAnyType_ = true;
    }
    rules_.push_back(std::move(rule));
}

const RegionDesc* StateDesc::getParentRegion() const
{
    return parent_ ? &parent_->owner->getRegion(parent_->regionIndex) : nullptr;
}

unsigned StateDesc::computeSlotOffset() const
{
    const StateDesc* parent = getParentDesc();
    // Nothing in the sum depends on the state itself, so all children of one region share one
    // offset and only one can occupy it at a time. With a parent at 0, a slot of 64 and a region
    // offset of 32, each child starts at 96.
    slotOffset_ = parent ? parent->getSlotOffset() + parent->getSlotSize() + getParentRegion()->getSlotOffset() : 0;
    return *slotOffset_;
}

unsigned StateDesc::getSubtreeSize() const
{
    if (!subtreeSize_)
    {
        unsigned size = slotSize_;
        // With a slot of 48 and regions of 32 and 64 bytes, the offsets become 48 and 80 and the
        // size 144.
        regionAreaOffsets_.clear();
        for (const auto& r : regions_)
        {
            regionAreaOffsets_.push_back(size);
            size += r->getSubtreeSize();
        }
        subtreeSize_ = size;
    }
    return *subtreeSize_;
}

StateBase* StateDesc::construct(std::byte* slot) const
{
    // The factory receives only the slot, so the descriptor travels through this binding, which
    // has to exist before the state's constructor runs and ends when the call returns or throws.
    const StateBase::Binding binding(this, slot);
    return factory_(slot);
}

bool StateDesc::hasAncestor(const StateDesc* d) const
{
    for (const StateDesc* p = getParentDesc(); p; p = p->getParentDesc())
        if (p == d)
            return true;
    return false;
}

std::optional<unsigned> StateDesc::findRegionOf(const StateDesc* d) const
{
    for (const auto& r : regions_)
        for (unsigned n = 0; n < r->getNumStates(); ++n)
        {
            const StateDesc* child = r->getState(n);
            // The search goes down through all levels but reports this state's own region: a state
            // found two levels below region 1 gives 1, not its index further down. The state
            // itself is not found.
            if (child == d || child->findRegionOf(d))
                return r->getIndex();
        }
    return std::nullopt;
}

bool StateDesc::isInOtherBranch(const StateDesc* target, const StateDesc* child) const
{
    const std::optional<unsigned> index = findRegionOf(child);
    if (!index)
        return false;
    const RegionDesc& r = *regions_[*index];
    for (unsigned n = 0; n < r.getNumStates(); ++n)
    {
        const StateDesc* other = r.getState(n);
        // Child is skipped together with its subtree, so a target equal to it or lying only below
        // it gives false.
        if (other != child && (other == target || other->findRegionOf(target)))
            return true;
    }
    return false;
}

const Rule& StateDesc::findRule(const Event& event) const
{
    const Rule* rule = findMatchingRule(event);
    return rule ? *rule : RuleDefault::instance();
}

const Rule* StateDesc::findMatchingRuleInOrder(const Event& event) const
{
    // Registration order alone decides here, so an earlier rule without a type beats a later typed
    // one.
    for (const auto& rule : rules_)
        if (rule->match(event))
            return rule.get();
    return nullptr;
}
}
