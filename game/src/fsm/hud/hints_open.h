#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_open_base.h"
#include "game/src/spec/hud/hints.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
class HintsClosed;

// The bottle in play: only now does its button take clicks and hovering.
class HintsOpen : public Fini::Ex::DefaultState<Hints, HintsOpen, 0,
                                                SectionOpenBase<HudEvents::HideHints, HintsOpen, HintsClosed, Hints>>
{
public:
    HintsOpen();
    ~HintsOpen() override;

private:
    void attachGuiCallbacks();

    HintsBase& hintsSection_;
    bool callbacksAttached_ = false;
};
}
