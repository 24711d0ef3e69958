#pragma once

#include "game/src/fsm/fsm_journal_opening_base.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/journal/journal_book_fade.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The book fading in from where it stands; what it shows is loaded first.
class JournalOpening : public Fini::Ex::State<Journal, JournalOpening, 0, JournalOpeningBase>
{
public:
    JournalOpening();

protected:
    bool updateTransition(float dt) override { return fade_.step(dt); }

private:
    JournalBookFade fade_;
};
}
