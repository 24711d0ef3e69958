#include "spec/hud/velto_emotion.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<VeltoEmotion> sectionRegistration;
const Fini::StateRegistration<VeltoEmotionOpen> openRegistration;
const Fini::StateRegistration<VeltoEmotionClosed> closedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> VeltoEmotion::initGuiImpl()
{
    return nullptr;
}
}
