/*
 * Waits in the survey's region and answers the request for the survey screen by moving to
 * SurveyOpen, which shows it.
 */
#include "game/src/fsm/survey_closed.h"

#include "game/src/fsm/survey_open.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<SurveyClosed> surveyClosedRegistration;
}

void SurveyClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SurveyClosed, FsmEvents::OpenSurveyScreen>(desc);
}

Fini::Result SurveyClosed::react(const FsmEvents::OpenSurveyScreen&)
{
    return transit<SurveyOpen>();
}
}
