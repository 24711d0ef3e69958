/*
 * Builds the states of a descriptor tree in place inside one block, tears them down again and
 * feeds events to the top state. enterStates and enterRegion call each other on the way down;
 * exitStates and exitRegion do so for leaving, taking regions in reverse order. Events posted
 * during a dispatch wait in one of two queues until the outermost call drains them. inTransition_
 * and currentRegion_ record how far entering or leaving has come, which findActiveState consults.
 */
#include "fini/fsm.h"

#include "fini/region_desc.h"
#include "fini/state_desc.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace Fini
{
namespace
{
// Counts a dispatch from the top state for as long as it runs, also when a
// reaction throws.
class NestingScope
{
public:
    explicit NestingScope(int& nesting) : nesting_(nesting) { ++nesting_; }
    ~NestingScope() { --nesting_; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;

private:
    int& nesting_;
};
}

// The initializers rely on the order in which the members are declared: sizes, block_, stateArea_,
// then the areas cut from it. The total is divided into whole units, so each part must be a
// multiple of kAlignment; with an alignment of 16, a queue capacity of 100 takes 112 bytes.
// make_unique zeroes the block, so the top slot reads as empty before start.
Fsm::Fsm(const StateDesc* root, std::optional<unsigned> queueCapacity)
    : rootDesc_(root), stateAreaSize_(root->getSubtreeSize()), parameterAreaSize_(calcParametersSize(root)),
      queueAreaSize_(queueCapacity ? Layout::alignUp(*queueCapacity) : 0),
      block_(std::make_unique<Layout::Unit[]>(
          (Layout::kWordSize + stateAreaSize_ + parameterAreaSize_ + 2 * queueAreaSize_) / Layout::kAlignment)),
      stateArea_(blockBytes() + Layout::kWordSize), params_(std::span(stateArea_ + stateAreaSize_, parameterAreaSize_)),
      queueA_(queueArea(queueCapacity, 0)), queueB_(queueArea(queueCapacity, 1))
{
    // StateBase::getFsm reads this word, so it must be in place before a state is built.
    Layout::writeWord(blockBytes(), this);
}

Fsm::~Fsm()
{
    // Also tears down what a start cut short by an exception had built.
    if (topState())
        stop();
}

std::optional<std::span<std::byte>> Fsm::queueArea(std::optional<unsigned> capacity, unsigned n) const
{
    if (!capacity)
        return std::nullopt;
    return std::span(stateArea_ + stateAreaSize_ + parameterAreaSize_ + n * queueAreaSize_, *capacity);
}

std::byte* Fsm::slotOf(const StateDesc* desc) const
{
    return stateArea_ + desc->getSlotOffset();
}

std::byte* Fsm::slotOf(const RegionDesc& region) const
{
    const StateDesc* owner = region.getOwner();
    return slotOf(owner) + owner->getSlotSize() + region.getSlotOffset();
}

StateBase* Fsm::topState() const
{
    return StateBase::inSlot(stateArea_);
}

void Fsm::start()
{
    ORB_CHECK(!started_);
    if (started_)
        return;
    enterStates(nullptr, rootDesc_, std::nullopt);
    params_.clear();
    started_ = true;
    currentRegion_ = nullptr;
    inTransition_ = false;
    processPostedEvents();
}

void Fsm::stop()
{
    inTransition_ = true;
    if (StateBase* top = topState())
    {
        exitStates(*top, std::nullopt);
        destroyState(*top, stateArea_);
    }
    currentRegion_ = nullptr;
    started_ = false;
}

void Fsm::processEvent(const Event& event)
{
    StateBase* top = topState();
    ORB_CHECK(top);
    if (!top)
        return;
    {
        const NestingScope nesting(nesting_);
        top->dispatch(event);
    }
    // A call made from within a reaction leaves the posted events to the outer dispatch, so they
    // do not run in the middle of that reaction.
    if (nesting_ == 0 && !getPostQueue().empty())
        processPostedEvents();
}

void Fsm::processPostedEvents()
{
    while (!getPostQueue().empty())
    {
        ByteQueue<Event>& batch = getPostQueue();
        // Flipping the toggle first sends newly posted events to the other queue, so the batch
        // does not change while it is read. If the reaction to A posts B, B waits for the next
        // round of the loop.
        postToggle_ ^= 1;
        StateBase* top = topState();
        for (ByteQueue<Event>::Reader event(batch); !event.atEnd(); event.next())
        {
            const NestingScope nesting(nesting_);
            top->dispatch(event.object());
        }
        batch.clear();
    }
}

const StateDesc* Fsm::transit(StateBase& from, const StateDesc* target)
{
    const StateDesc* lca = findCommonAncestor(from.getDescriptor(), target);
    ORB_CHECK(lca);
    if (!lca)
        return nullptr;

    inTransition_ = true;
    StateBase* ancestor = from.findAncestor(lca);
    const std::optional<unsigned> sourceRegion = lca->findRegionOf(from.getDescriptor());
    // When source and target lie in the same region of the ancestor, only that region is left and
    // entered. For regions 0 and 1 the values differ, and every region of the ancestor is left and
    // entered again.
    const std::optional<unsigned> region = sourceRegion == lca->findRegionOf(target) ? sourceRegion : std::nullopt;
    exitStates(*ancestor, region);
    enterStates(lca, target, region);
    params_.clear();
    currentRegion_ = nullptr;
    inTransition_ = false;
    return lca;
}

const StateDesc* Fsm::findCommonAncestor(const StateDesc* source, const StateDesc* target)
{
    for (const StateDesc* state = source; state != target;)
    {
        const StateDesc* parent = state->getParentDesc();
        if (!parent)
            return nullptr;
        if (parent->isInOtherBranch(target, state))
            return parent;
        state = parent;
    }
    // Reached when target is source itself or one of its ancestors: returning its parent makes the
    // transition leave target and enter it anew. For the top state this is null, which transit
    // refuses.
    return target->getParentDesc();
}

void Fsm::enterStates(const StateDesc* desc, const StateDesc* target, std::optional<unsigned> region)
{
    if (!desc)
    {
        rootDesc_->construct(slotOf(rootDesc_));
        enterStates(rootDesc_, target, std::nullopt);
        return;
    }
    if (region)
    {
        enterRegion(desc->getRegion(*region), target);
        return;
    }
    // Each region gets the target: the one that holds it enters the child leading there, the
    // others their initial states.
    for (unsigned n = 0; n < desc->getNumRegions(); ++n)
        enterRegion(desc->getRegion(n), target);
}

void Fsm::enterRegion(const RegionDesc& region, const StateDesc* target)
{
    const StateDesc* child = region.childToEnter(target);
    if (!child)
    {
        // A region declared ahead of all its states stays empty quietly.
        if (region.getNumStates() > 0)
        {
            const bool regionHasInitialState = false;
            ORB_CHECK(regionHasInitialState);
        }
        // The area may still hold the bytes of a larger sibling of the owner:
        // cleared, the slot reads as empty to dispatching and leaving.
        Layout::writeWord<std::ptrdiff_t>(slotOf(region), 0);
        return;
    }
    child->construct(slotOf(child));
    currentRegion_ = &region;
    enterStates(child, target, std::nullopt);
}

void Fsm::exitStates(StateBase& state, std::optional<unsigned> region)
{
    if (region)
    {
        exitRegion(state, *region);
        return;
    }
    for (unsigned n = state.getDescriptor()->getNumRegions(); n-- > 0;)
        exitRegion(state, n);
}

void Fsm::exitRegion(StateBase& state, unsigned index)
{
    const StateDesc* desc = state.getDescriptor();
    std::byte* slot = slotOf(desc->getRegion(index));
    StateBase* child = StateBase::inSlot(slot);
    if (!child)
        return;
    exitStates(*child, std::nullopt);
    // Moved back before the destructor runs: to the preceding region, which is not left yet when
    // all are being left, or for region 0 to the region holding this state. Leaving region 2
    // records region 1.
    currentRegion_ = index > 0 ? &desc->getRegion(index - 1) : desc->getParentRegion();
    destroyState(*child, slot);
}

void Fsm::destroyState(StateBase& state, std::byte* slot)
{
    state.~StateBase();
    // Cleared last, so the state can still be reached through its slot while its destructor runs.
    // The memory stays with the block.
    Layout::writeWord<std::ptrdiff_t>(slot, 0);
}

StateBase* Fsm::findActiveState(const StateDesc* desc) const
{
    const StateDesc* parent = desc->getParentDesc();
    if (!parent)
    {
        if (desc != rootDesc_ || (inTransition_ && !currentRegion_))
            return nullptr;
        return topState();
    }
    if (!findActiveState(parent))
        return nullptr;
    // The parent's own region is the last one recorded, so its children are not entered yet or are
    // just being left. Their slots may hold old bytes and must not be read.
    if (parent->getParentDesc() && currentRegion_ == parent->getParentRegion())
        return nullptr;
    StateBase* state = StateBase::inSlot(slotOf(desc));
    return state && state->getDescriptor() == desc ? state : nullptr;
}

// One child per region is active at a time, so a region adds only its largest child. A record of
// 32 bytes and two regions, one with children needing 16 and 48, the other with one needing 64,
// give 32 + 48 + 64 = 144.
unsigned Fsm::calcParametersSize(const StateDesc* desc)
{
    unsigned size =
        desc->getParametersSize() ? static_cast<unsigned>(parameterRecordSize(desc->getParametersSize())) : 0;
    for (unsigned n = 0; n < desc->getNumRegions(); ++n)
    {
        const RegionDesc& region = desc->getRegion(n);
        unsigned largest = 0;
        for (unsigned c = 0; c < region.getNumStates(); ++c)
            largest = std::max(largest, calcParametersSize(region.getState(c)));
        size += largest;
    }
    return size;
}

void Fsm::checkEventQueued(bool eventQueued)
{
    ORB_CHECK(eventQueued);
}

void Fsm::checkParametersStored(bool parametersStored)
{
    ORB_CHECK(parametersStored);
}
}
