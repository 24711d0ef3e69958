/*
 * Moves the journal's opening progress towards a target, one frame per step, starting from the
 * progress read at construction.
 */
#include "game/src/spec/journal/journal_book_fade.h"

#include "game/src/spec/journal/journal.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

namespace FsmStates
{
JournalBookFade::JournalBookFade(Journal& journal, float target)
    : journal_(journal), changer_(Vector1(journal.getOpeningProgress()), Vector1(target),
                                  journal.getRoot().getSpecConfig().journal_.openCloseSpeed)
{
}

bool JournalBookFade::step(float dt)
{
    changer_.update(dt);
    journal_.setOpeningProgress(changer_.current_.x);
    // The exact comparison relies on the changer landing on its target, not merely near it.
    return changer_.current_.x == changer_.target_.x;
}
}
