#pragma once

#include "fini/result.h"

#include <any>
#include <memory>

class FsmTransiter;
namespace Fini
{
class StateBase;
}
namespace LocationEvents
{
class ScreenEffectParameters;
}

namespace FsmStates::LocationStates
{
// The screen-effect states by effect type, and the switch between them.
class ScreenEffectSwitcher
{
public:
    // At start-up; a type registered twice is a failed check. Answers true so
    // that a registration can initialise a constant.
    static bool registerEffect(int effectType, std::shared_ptr<FsmTransiter> transiter);
    // From the current screen-effect state into the one registered for the
    // type, which reads the parameters (when given) on entry; an unknown type
    // is logged and changes nothing.
    static Fini::Result transit(Fini::StateBase& current, int effectType,
                                const std::shared_ptr<const LocationEvents::ScreenEffectParameters>& parameters);
};
}
