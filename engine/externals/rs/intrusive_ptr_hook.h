#pragma once

#include <boost/intrusive_ptr.hpp>

#include <atomic>

// Reference-counted base of resource-system objects, derived virtually so
// every base of one resource shares one count. Resources are referenced from
// the main thread and from loader threads at once, so the count is atomic.
class IntrusivePtrHook
{
public:
    virtual ~IntrusivePtrHook();

    int referenceCount() const { return numRefs_.load(std::memory_order_relaxed); }

protected:
    IntrusivePtrHook() = default;
    // A copy is a new object with no references of its own.
    IntrusivePtrHook(const IntrusivePtrHook&) {}
    IntrusivePtrHook& operator=(const IntrusivePtrHook&) { return *this; }

private:
    friend void intrusive_ptr_add_ref(IntrusivePtrHook* ptr);
    friend void intrusive_ptr_release(IntrusivePtrHook* ptr);

    std::atomic<int> numRefs_{0};
};

void intrusive_ptr_add_ref(IntrusivePtrHook* ptr);
void intrusive_ptr_release(IntrusivePtrHook* ptr);
