#pragma once

#include "fsm/fsm_journal_closing_base.h"
#include "spec/journal/journal.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The page fading out.
class JournalClosing : public Fini::Ex::State<Journal, JournalClosing, 0, JournalClosingBase>
{
protected:
    bool updateTransition(float dt) override;
};
}
