#pragma once

#include "fsm/fsm_journal_opening_base.h"
#include "spec/journal/journal.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The page fading in.
class JournalOpening : public Fini::Ex::State<Journal, JournalOpening, 0, JournalOpeningBase>
{
protected:
    bool updateTransition(float dt) override;
};
}
