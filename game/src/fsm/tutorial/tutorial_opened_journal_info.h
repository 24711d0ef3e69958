#pragma once

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/tutorial/tutorial_opened_base.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// An information step of the journal tutorial over the journal screen. A
// whole click (press and release while it shows) or a key it leaves unused
// closes it; the journal below still gets every mouse event.
class TutorialOpenedJournalInfo
    : public Fini::Ex::State<Gameplay, TutorialOpenedJournalInfo, Gameplay::JournalTutorialRegion, TutorialOpenedBase>
{
public:
    struct EventClose : Fini::EventTyped<EventClose>
    {
    };

    TutorialOpenedJournalInfo();
    ~TutorialOpenedJournalInfo() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const EventClose& event);

private:
    Fini::Result close();

    bool pressed_ = false;
};
}
