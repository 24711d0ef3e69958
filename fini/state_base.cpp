/*
 * Binds a state to its slot while it is constructed and passes events down the active states, so
 * that inner states react first. A Binding leaves descriptor and slot for the next StateBase
 * constructor, whose init finds the parent and keeps the tables that dispatching reads. A state's
 * own reaction runs only when no child handled the event. Since a transition may destroy states
 * that are still dispatching, its common ancestor travels up in the Result and tells each level
 * whether to stop.
 */
#include "fini/state_base.h"

#include "fini/fsm.h"
#include "fini/layout.h"
#include "fini/rule.h"
#include "fini/state_desc.h"

#include "engine/internals/logger/logger.h"

namespace Fini
{
namespace
{
struct PendingBinding
{
    const StateDesc* desc = nullptr;
    std::byte* slot = nullptr;
};

thread_local PendingBinding pendingBinding;
}

StateBase::Binding::Binding(const StateDesc* desc, std::byte* slot)
{
    pendingBinding = {desc, slot};
}

StateBase::Binding::~Binding()
{
    pendingBinding = {};
}

StateBase::StateBase()
{
    if (pendingBinding.desc)
    {
        // Taken and cleared in one step, so another StateBase built inside this state's
        // constructor does not bind to the same slot.
        const PendingBinding binding = std::exchange(pendingBinding, {});
        init(binding.desc, binding.slot + Layout::kWordSize);
    }
}

StateBase::~StateBase()
{
    for (ByteQueue<EventPoster>::Reader poster(posters_); !poster.atEnd(); poster.next())
        poster.object().post(*this);
}

void StateBase::init(const StateDesc* desc, void* object)
{
    if (desc_)
        return;
    desc_ = desc;
    slot_ = static_cast<std::byte*>(object) - Layout::kWordSize;
    regionAreas_ = desc->getRegionAreaOffsets();
    types_ = desc->getTypeTable();
    // Stepping back by the state's own offset gives the start of the state area. The parent's slot
    // must be filled by then, which is why states are entered from the top down.
    if (const StateDesc* parentDesc = desc->getParentDesc())
        parent_ = inSlot(slot_ - desc->getSlotOffset() + parentDesc->getSlotOffset());
}

StateBase* StateBase::inSlot(std::byte* slot)
{
    const auto offset = Layout::readWord<std::ptrdiff_t>(slot);
    return offset ? std::launder(reinterpret_cast<StateBase*>(slot + offset)) : nullptr;
}

Fsm& StateBase::getFsm() const
{
    // The owner pointer sits one word ahead of the state area: with a slot offset of 96 and a word
    // of 16, it is 112 bytes before the slot.
    return *Layout::readWord<Fsm*>(slot_ - desc_->getSlotOffset() - Layout::kWordSize);
}

StateBase* StateBase::findAncestor(const StateDesc* d) const
{
    for (StateBase* state = parent_; state; state = state->parent_)
        if (state->desc_ == d)
            return state;
    return nullptr;
}

void StateBase::reportMissingRegion()
{
    const bool regionExists = false;
    ORB_CHECK(regionExists);
}

inline Result StateBase::reactHere(const Event& event)
{
    const Reaction reaction = StateDesc::entryOf(types_, event).reaction;
    if (!reaction)
        return Result::unhandled();
    const Result answer = reaction(*this, event);
    // The reaction may have destroyed this state, so from here on only the event and the answer
    // are used.
    if (answer.kind == Result::Kind::Handled || answer.lca)
        event.setHandled();
    return answer;
}

Result StateBase::dispatch(const Event& event)
{
    // Most states have no regions: they answer without the children's loop.
    return regionAreas_.empty() ? reactHere(event) : dispatchToChildren(event);
}

inline bool StateBase::dispatchToSlot(std::byte* slot, const StateDesc* desc, const Event& event, bool& childHandled,
                                      Result& ending)
{
    StateBase* child = inSlot(slot);
    if (!child)
        return false;
    const Result result = child->regionAreas_.empty() ? child->reactHere(event) : child->dispatchToChildren(event);
    // A common ancestor above desc means that the transition destroyed this state too, so the
    // result goes up at once. If it is desc itself, only states below it changed: that counts as
    // handled, and the remaining regions still see the event.
    if (result.lca && desc->hasAncestor(result.lca)) [[unlikely]]
    {
        ending = result;
        return true;
    }
    if (result.lca == desc || result.kind == Result::Kind::Handled)
        childHandled = true;
    return false;
}

Result StateBase::dispatchToChildren(const Event& event)
{
    // Copied before any child reacts: a transition may destroy this state.
    const StateDesc* const desc = desc_;
    const std::span<const unsigned> areas = regionAreas_;
    std::byte* const slot = slot_;
    bool childHandled = false;
    Result ending;
    // Without a matching rule every region is visited in ascending order, as
    // the default rule routes, without asking it region by region.
    if (const Rule* rule = desc->findMatchingRule(event))
    {
        for (unsigned i = 0; i < areas.size(); ++i)
        {
            const std::uint64_t routed = rule->routeRegion(*this, event, i);
            if (routed == Rule::kNoRegion)
                break;
            if (routed >= areas.size()) [[unlikely]]
            {
                reportMissingRegion();
                continue;
            }
            if (dispatchToSlot(slot + areas[routed], desc, event, childHandled, ending))
                return ending;
        }
    }
    else
    {
        for (const unsigned area : areas)
            if (dispatchToSlot(slot + area, desc, event, childHandled, ending))
                return ending;
    }
    // Reached only while this state still exists, since a transition past it has returned above.
    return childHandled ? Result::handled() : reactHere(event);
}

Result StateBase::transit(const StateDesc* target)
{
    const StateDesc* lca = getFsm().transit(*this, target);
    // A refused transition leaves every state in place; the reaction still ran.
    return lca ? Result::transited(lca) : Result::handled();
}
}
