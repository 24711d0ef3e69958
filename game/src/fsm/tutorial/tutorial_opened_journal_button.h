#pragma once

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/tutorial/tutorial_opened_base.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// A journal tutorial step pointing at a place of the journal screen; it
// closes when the journal drops the step. The HUD stays locked meanwhile.
class TutorialOpenedJournalButton
    : public Fini::Ex::State<Gameplay, TutorialOpenedJournalButton, Gameplay::JournalTutorialRegion, TutorialOpenedBase>
{
public:
    TutorialOpenedJournalButton();
    ~TutorialOpenedJournalButton() override;
};
}
