#pragma once

#include "fsm/hud/journal_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
// The product's journal button; it keeps the base's hider, none, so it
// shows and hides at once.
class Journal : public Fini::Ex::DefaultState<Hud, Journal, 1, JournalBase>
{
};
}
