#pragma once

#include <boost/intrusive_ptr.hpp>

// Reference-counted base of engine objects held through boost::intrusive_ptr.
// Derive it virtually so that every base of one object shares one count.
// The count is a plain int: an object shared between threads is guarded by
// its owner's lock.
class IntrusivePtrBase
{
public:
    virtual ~IntrusivePtrBase();

    int referenceCount() const { return numRefs_; }

protected:
    IntrusivePtrBase() = default;
    // A copy is a new object with no references of its own.
    IntrusivePtrBase(const IntrusivePtrBase&) {}
    IntrusivePtrBase& operator=(const IntrusivePtrBase&) { return *this; }

private:
    friend void intrusive_ptr_add_ref(IntrusivePtrBase* ptr);
    friend void intrusive_ptr_release(IntrusivePtrBase* ptr);

    int numRefs_ = 0;
    int numWeakRefs_ = 0;
    bool expired_ = false;
};

void intrusive_ptr_add_ref(IntrusivePtrBase* ptr);
void intrusive_ptr_release(IntrusivePtrBase* ptr);
