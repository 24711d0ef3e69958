#pragma once

#include "game/src/spec/journal/journal_open.h"

#include "fini/state_impl.h"

namespace FsmStates::JournalOpenStates
{
// The book has just opened: one dispatch later it goes on to the mode chosen
// before the opening.
class Init : public Fini::DefaultState<JournalOpen, Init, 0>
{
public:
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    Init();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventContinue& event);
};
}
