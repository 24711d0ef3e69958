/*
 * Puts one event between opening the book and entering a mode: the constructor posts
 * EventContinue, and the reaction passes the journal's current mode type to enterModeState().
 */
#include "game/src/spec/journal/open/journal_open_init.h"

#include "game/src/spec/journal/open/journal_open_mode_base.h"

#include "fini/fsm.h"
#include "fini/state_registration.h"

namespace FsmStates::JournalOpenStates
{
namespace
{
const Fini::StateRegistration<Init> initRegistration;
}

Init::Init()
{
    postEvent(EventContinue());
}

void Init::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Init, EventContinue>(desc);
}

Fini::Result Init::react(const EventContinue&)
{
    return enterModeState(*this, ancestor<Journal>().getCurrentModeType());
}
}
