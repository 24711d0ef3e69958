#include "engine/externals/rs/intrusive_ptr_hook.h"

#include "engine/internals/logger/logger.h"

IntrusivePtrHook::~IntrusivePtrHook()
{
    ORB_CHECK(!numRefs_);
}

void intrusive_ptr_add_ref(IntrusivePtrHook* ptr)
{
    ptr->numRefs_.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(IntrusivePtrHook* ptr)
{
    ORB_CHECK(ptr->numRefs_ > 0);
    // Acquire-release so the thread that deletes sees every write made
    // through the references dropped before.
    if (ptr->numRefs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete ptr;
}
