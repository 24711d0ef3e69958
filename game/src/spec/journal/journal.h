#pragma once

#include "fsm/fsm_journal_base.h"
#include "fsm/gameplay.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The journal screen: one page of notes with its close button, faded in and
// out over a fixed time.
class Journal : public Fini::Ex::DefaultState<Gameplay, Journal, Gameplay::JournalRegion, JournalBase>
{
public:
    static constexpr const char* layout = "/journal/journal.gui";
    // Seconds the page takes to fade in or out.
    static constexpr float transitionSeconds = 0.4f;

    Journal();

    // 0 closed, 1 fully shown.
    float getOpenness() const { return openness_; }
    // Moves the fade by dt towards shown (opening) or hidden; true once it got there.
    bool advanceTransition(float dt, bool opening);

private:
    void applyOpenness();

    float openness_ = 0.0f;
};
}
