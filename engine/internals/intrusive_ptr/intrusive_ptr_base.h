#pragma once

#include <boost/intrusive_ptr.hpp>

#include <atomic>

// Reference-counted base of engine objects held through boost::intrusive_ptr.
// Derive it virtually so that every base of one object shares one count.
// Fonts, frames and instances built on loader threads are held and let go
// on the main thread at once, under no common lock, so the count is atomic.
class IntrusivePtrBase
{
public:
    virtual ~IntrusivePtrBase();

    int referenceCount() const { return numRefs_.load(std::memory_order_relaxed); }

protected:
    IntrusivePtrBase() = default;
    // A copy is a new object with no references of its own.
    IntrusivePtrBase(const IntrusivePtrBase&) {}
    IntrusivePtrBase& operator=(const IntrusivePtrBase&) { return *this; }

private:
    friend void intrusive_ptr_add_ref(IntrusivePtrBase* ptr);
    friend void intrusive_ptr_release(IntrusivePtrBase* ptr);

    std::atomic<int> numRefs_{0};
    int numWeakRefs_ = 0;
    bool expired_ = false;
};

void intrusive_ptr_add_ref(IntrusivePtrBase* ptr);
void intrusive_ptr_release(IntrusivePtrBase* ptr);
