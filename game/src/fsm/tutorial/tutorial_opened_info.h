#pragma once

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/tutorial/tutorial_opened_base.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// An information step of the main tutorial: closed by its OK button, a click
// or key its dialog leaves unused, or the HUD button the step allows. The
// HUD stays locked but for that button while it shows.
class TutorialOpenedInfo
    : public Fini::Ex::State<Gameplay, TutorialOpenedInfo, Gameplay::TutorialRegion, TutorialOpenedBase>
{
public:
    struct EventClose : Fini::EventTyped<EventClose>
    {
    };

    TutorialOpenedInfo();
    ~TutorialOpenedInfo() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const GameplayEvents::OpenJournal& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    Fini::Result react(const EventClose& event);

private:
    Fini::Result close();
};
}
