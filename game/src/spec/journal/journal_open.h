#pragma once

#include "fsm/fsm_journal_open_base.h"
#include "spec/journal/journal.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The page shown. The page takes every click on it, so nothing below the
// journal is clicked through the paper.
class JournalOpen : public Fini::Ex::State<Journal, JournalOpen, 0, JournalOpenBase>
{
protected:
    bool postMouseEvent(const FsmEvents::MouseEvent& event) override;
};
}
