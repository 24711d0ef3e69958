#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"

#include "fini/ex/abstract_state.h"

namespace FsmStates
{
class JournalBase;

// The journal on its way up. The game is paused from here until the journal
// has closed again; clicks on the journal's widgets go no further meanwhile.
class JournalOpeningBase : public Fini::Ex::AbstractState<JournalOpeningBase>
{
public:
    // Posted to itself when the opening has reached its end.
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const GameplayEvents::CloseJournal& event);
    Fini::Result react(const EventContinue& event);

protected:
    // Drops what the player holds at the cursor and takes the game pause.
    JournalOpeningBase();

    JournalBase& getJournal() const { return *journal_; }
    // Advances the opening; true once it has reached its end.
    virtual bool updateTransition(float dt) { return false; }

private:
    JournalBase* journal_;
};
}
