#pragma once

#include "fini/state_base.h"

namespace Fini::Ex
{
// The base of shared-behaviour classes (class LocationBase : public
// AbstractState<LocationBase>). StateBase is virtual, so a concrete state built
// on such a class and on Ex::StateImpl holds one StateBase.
template <class T>
class AbstractState : public virtual StateBase
{
protected:
    AbstractState() = default;
};
}
