#include "spec/hud/velto_speech.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<VeltoSpeech> veltoSpeechRegistration;
const Fini::StateRegistration<VeltoSpeechOpen> veltoSpeechOpenRegistration;
const Fini::StateRegistration<VeltoSpeechClosed> veltoSpeechClosedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> VeltoSpeech::initGuiImpl()
{
    return nullptr;
}
}
