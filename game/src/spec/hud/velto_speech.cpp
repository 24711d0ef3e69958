#include "spec/hud/velto_speech.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<VeltoSpeech> sectionRegistration;
const Fini::StateRegistration<VeltoSpeechOpen> openRegistration;
const Fini::StateRegistration<VeltoSpeechClosed> closedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> VeltoSpeech::initGuiImpl()
{
    return nullptr;
}
}
