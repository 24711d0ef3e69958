#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <boost/intrusive_ptr.hpp>

// A shared source of values of one type: a block, a parameter, a generator
// and a function may all hold the same object.
template <class T>
class Distribution : public virtual IntrusivePtrBase
{
public:
    Distribution() = default;
    Distribution(const Distribution&) = delete;
    Distribution& operator=(const Distribution&) = delete;

    virtual T generate() = 0;
    // The value of every draw when draws cannot differ, so that a loop may
    // read it once; null otherwise.
    virtual const T* fixedValue() const { return nullptr; }
};

template <class T>
using DistributionPtr = boost::intrusive_ptr<Distribution<T>>;
