#include "fini/region_desc.h"

#include "fini/layout.h"
#include "fini/state_desc.h"

#include <algorithm>

namespace Fini
{
void RegionDesc::addState(StateDesc* child)
{
    states_.push_back(child);
    child->parent_ = StateDesc::ParentLink{owner_, index_};
}

unsigned RegionDesc::getSubtreeSize() const
{
    if (!subtreeSize_)
    {
        // A region without states still gets a slot's offset word: it stays 0,
        // so dispatching and leaving find no state there instead of reading the
        // next region's slot or past the state area.
        unsigned largest = static_cast<unsigned>(Layout::kWordSize);
        for (const StateDesc* child : states_)
            largest = std::max(largest, child->getSubtreeSize());
        subtreeSize_ = largest;
    }
    return *subtreeSize_;
}

unsigned RegionDesc::computeSlotOffset() const
{
    unsigned offset = 0;
    for (unsigned n = 0; n < index_; ++n)
        offset += owner_->getRegion(n).getSubtreeSize();
    slotOffset_ = offset;
    return offset;
}

const StateDesc* RegionDesc::childToEnter(const StateDesc* target) const
{
    for (const StateDesc* child : states_)
        if (child == target || child->findRegionOf(target))
            return child;
    return initialState_;
}
}
