#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include "engine/internals/logger/logger.h"

IntrusivePtrBase::~IntrusivePtrBase()
{
    ORB_CHECK(!numRefs_ && !numWeakRefs_);
}

void intrusive_ptr_add_ref(IntrusivePtrBase* ptr)
{
    ORB_CHECK(!ptr->expired_);
    ptr->numRefs_.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(IntrusivePtrBase* ptr)
{
    // Acquire-release so the thread that deletes sees every write made
    // through the references dropped before.
    if (ptr->numRefs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete ptr;
}
