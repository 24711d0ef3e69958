#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"

#include "fini/ex/abstract_state.h"

namespace FsmStates
{
class JournalBase;

// The journal on its way down. Leaving it, for the closed journal or back to
// the opening, gives the game pause back.
class JournalClosingBase : public Fini::Ex::AbstractState<JournalClosingBase>
{
public:
    // Posted to itself when the closing has reached its end.
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    static void declare(Fini::StateDesc& desc);

    ~JournalClosingBase() override;

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const GameplayEvents::OpenJournal& event);
    Fini::Result react(const EventContinue& event);

protected:
    JournalClosingBase();

    JournalBase& getJournal() const { return *journal_; }
    // Advances the closing; true once it has reached its end.
    virtual bool updateTransition(float dt) { return false; }

private:
    JournalBase* journal_;
};
}
