#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/survey.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// Until the game asks for the survey screen.
class SurveyClosed : public Fini::DefaultState<Survey, SurveyClosed, 0>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::OpenSurveyScreen& event);
};
}
