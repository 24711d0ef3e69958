#pragma once

#include "fini/result.h"

#include <map>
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
// The screen-effect states by effect type, and the switch between them. The
// table is filled by the effects' static initialisers and only read after.
class ScreenEffectSwitcher
{
public:
    static constexpr const char* className = "FsmStates::LocationStates::ScreenEffectSwitcher";

    static ScreenEffectSwitcher& instance();

    // A type registered twice is a failed check and keeps the first
    // transiter. Answers true so that a registration can initialise a constant.
    bool registerEffect(int effectType, std::unique_ptr<FsmTransiter> transiter);
    bool isRegistered(int effectType) const { return transiters_.count(effectType) != 0; }

    // From the current screen-effect state into the one registered for the
    // type, handing it the parameters when given; the type becomes the game
    // model's current one. An unknown type is logged and changes nothing.
    Fini::Result transit(Fini::StateBase& current, int effectType,
                         const std::shared_ptr<const LocationEvents::ScreenEffectParameters>& parameters);

private:
    ScreenEffectSwitcher() = default;

    std::map<int, std::unique_ptr<FsmTransiter>> transiters_;
};
}
