#pragma once

#include <atomic>

namespace Fini
{
// The base of a family of objects that are told apart by a cast id drawn, per
// concrete class, from a counter of the family Base (a tag type).
template <class Base>
class Castable
{
public:
    virtual ~Castable() = default;

    int getCastId() const { return castId_; }

protected:
    explicit Castable(int castId) : castId_(castId) {}
    Castable(const Castable&) = default;
    Castable& operator=(const Castable&) = default;

    static int newCastId()
    {
        static std::atomic<int> counter{0};
        return counter++;
    }

private:
    int castId_;
};

template <class Base, class Derived>
class CastableTyped : public Castable<Base>
{
public:
    static int castId()
    {
        static const int id = Castable<Base>::newCastId();
        return id;
    }

protected:
    CastableTyped() : Castable<Base>(castId()) {}
};
}
