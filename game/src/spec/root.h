#pragma once

#include "fsm/root_base.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The product's top state: the shared root with the product's window title
// and configuration.
class Root : public Fini::Ex::TopState<Root, RootBase>
{
public:
    Root();

    SystemRequirements getSystemRequirements() const override;
    bool isIdleCursor(const CrcString& cursor) const override;
};
}
