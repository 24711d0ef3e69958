#include "fini/state_base.h"

#include "fini/fsm.h"
#include "fini/layout.h"
#include "fini/rule.h"
#include "fini/state_desc.h"

#include "logger/logger.h"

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
    return *Layout::readWord<Fsm*>(slot_ - desc_->getSlotOffset() - Layout::kWordSize);
}

StateBase* StateBase::findAncestor(const StateDesc* d) const
{
    for (StateBase* state = parent_; state; state = state->parent_)
        if (state->desc_ == d)
            return state;
    return nullptr;
}

StateBase* StateBase::activeChild(unsigned n) const
{
    const bool regionExists = n < desc_->getNumRegions();
    ORB_CHECK(regionExists);
    if (!regionExists)
        return nullptr;
    return inSlot(slot_ + desc_->getSlotSize() + desc_->getRegion(n).getSlotOffset());
}

Result StateBase::dispatch(const Event& event)
{
    // Copied before any child reacts: a transition may destroy this state.
    const StateDesc* const desc = desc_;
    // Without a matching rule every region is visited in ascending order, as
    // the default rule routes, without asking it region by region.
    const Rule* rule = desc->findMatchingRule(event);
    const unsigned numRegions = desc->getNumRegions();
    bool childHandled = false;
    for (unsigned i = 0;; ++i)
    {
        std::optional<unsigned> region;
        if (rule)
            region = rule->route(*this, event, i);
        else if (i < numRegions)
            region = i;
        if (!region)
            break;
        StateBase* child = activeChild(*region);
        if (!child)
            continue;
        const Result result = child->dispatch(event);
        if (result.lca && desc->hasAncestor(result.lca))
            return result;
        if (result.lca == desc || result.kind == Result::Kind::Handled)
            childHandled = true;
    }
    if (childHandled)
        return Result::handled();

    const std::optional<Result> answer = desc->react(*this, event);
    if (!answer)
        return Result::unhandled();
    if (answer->kind == Result::Kind::Handled || answer->lca)
        event.setHandled();
    return *answer;
}

Result StateBase::transit(const StateDesc* target)
{
    const StateDesc* lca = getFsm().transit(*this, target);
    // A refused transition leaves every state in place; the reaction still ran.
    return lca ? Result::transited(lca) : Result::handled();
}
}
