#pragma once

#include "spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// No in-game dialog shows; the dialogs come later.
class IngameDialogClosed : public Fini::DefaultState<Location, IngameDialogClosed, 7>
{
};
}
