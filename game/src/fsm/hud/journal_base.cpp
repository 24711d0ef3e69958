/*
 * Keeps the journal's open flag and passes changes to a hook; binding the GUI, also after a layout
 * reload, resets the flag without calling the hook.
 */
#include "game/src/fsm/hud/journal_base.h"

#include "game/src/gamecore/reversible_animation.h"

namespace FsmStates::HudStates
{
void JournalBase::setJournalOpen(bool open, bool byClick)
{
    journalOpen_ = open;
    onJournalOpenChanged(byClick);
}

std::unique_ptr<Gamecore::ReversibleAnimation> JournalBase::createHider()
{
    return nullptr;
}

std::unique_ptr<Gamecore::ReversibleAnimation> JournalBase::initGuiImpl()
{
    journalOpen_ = false;
    return createHider();
}
}
