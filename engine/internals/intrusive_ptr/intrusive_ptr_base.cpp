#include "intrusive_ptr/intrusive_ptr_base.h"

#include "logger/logger.h"

IntrusivePtrBase::~IntrusivePtrBase()
{
    ORB_CHECK(!numRefs_ && !numWeakRefs_);
}

void intrusive_ptr_add_ref(IntrusivePtrBase* ptr)
{
    ORB_CHECK(!ptr->expired_);
    ++ptr->numRefs_;
}

void intrusive_ptr_release(IntrusivePtrBase* ptr)
{
    if (--ptr->numRefs_ == 0)
        delete ptr;
}
