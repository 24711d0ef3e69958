#pragma once

#include "fsm/hud/journal_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
class Game;
}

namespace FsmStates::HudStates
{
// The product's journal button; it keeps the base's hider, none, so it
// shows and hides at once. It turns the journal's queued new goals into the
// location's new-goal notices.
class Journal : public Fini::Ex::DefaultState<Hud, Journal, 1, JournalBase>
{
public:
    Journal();

protected:
    void update(float dt) override;

private:
    // Unless a remark and a non-repeatable tooltip both show.
    void postNewGoals();

    const Game& game_;
};
}
