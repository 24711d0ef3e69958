#include "spec/hud/velto_emotion.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<VeltoEmotion> veltoEmotionRegistration;
const Fini::StateRegistration<VeltoEmotionOpen> veltoEmotionOpenRegistration;
const Fini::StateRegistration<VeltoEmotionClosed> veltoEmotionClosedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> VeltoEmotion::initGuiImpl()
{
    return nullptr;
}
}
