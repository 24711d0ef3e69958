#pragma once

namespace Math
{
// A curve evaluated for t from 0 (its start) to 1 (its end).
template <class T, class R>
class Func
{
public:
    virtual ~Func() = default;
    virtual R operator()(T t) const = 0;
};
}
