#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/spec/journal/journal_open.h"
#include "game/src/spec/journal/open/journal_open_mode_base.h"

#include "fini/ex/state_impl.h"

namespace Gamecore
{
class Journal;
}

namespace FsmStates
{
class JournalModeGoals;
}

namespace FsmStates::JournalOpenStates
{
// The goals mode: a goal pointed at shows its page, a click makes it the
// current goal; entering marks every goal read.
class Goals : public Fini::Ex::State<JournalOpen, Goals, 0, ModeBase>
{
public:
    Goals();
    ~Goals() override;

    static void declare(Fini::StateDesc& desc);

    unsigned getNumGoalsInList() const { return numGoalsInList_; }

    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);

private:
    void attachGuiCallbacks();
    void detachGuiCallbacks();

    JournalModeGoals& screen_;
    Gamecore::Journal& model_;
    unsigned numGoalsInList_ = 0;
    bool callbacksAttached_ = false;
};
}
