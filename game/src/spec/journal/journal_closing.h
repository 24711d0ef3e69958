/*
 * Runs the fade towards 0 and reports through updateTransition when it has arrived.
 */
#pragma once

#include "game/src/fsm/fsm_journal_closing_base.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/journal/journal_book_fade.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The book fading out from where it stands.
class JournalClosing : public Fini::Ex::State<Journal, JournalClosing, 0, JournalClosingBase>
{
public:
    // The fade starts at the current progress: closing at 0.4 runs only from 0.4 to 0.
    JournalClosing() : fade_(ancestor<Journal>(), 0.0f) {}

protected:
    bool updateTransition(float dt) override { return fade_.step(dt); }

private:
    JournalBookFade fade_;
};
}
