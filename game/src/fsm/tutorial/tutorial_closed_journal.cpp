/*
 * Does for the journal's tutorial what TutorialClosed does for the main one: on a refresh it reads
 * the journal's own record and opens the object or information pop-up for its step. Unlike
 * TutorialClosed it posts no refresh on entry, so a step set while a pop-up was closing shows only
 * at the next refresh.
 */
#include "game/src/fsm/tutorial/tutorial_closed_journal.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/tutorial/tutorial_closed.h"
#include "game/src/fsm/tutorial/tutorial_opened_journal_button.h"
#include "game/src/fsm/tutorial/tutorial_opened_journal_info.h"
#include "game/src/gamecore/journal_base.h"
#include "game/src/gamecore/model.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TutorialClosedJournal> tutorialClosedJournalRegistration;
}

void TutorialClosedJournal::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<TutorialClosedJournal, GameplayEvents::RefreshTutorial>(desc);
}

Fini::Result TutorialClosedJournal::react(const GameplayEvents::RefreshTutorial&)
{
    const GameBase& game = ancestor<Game>();
    // The journal is reached through the model, so this test must come first.
    if (!game.hasModel())
        return Fini::Result::handled();
    if (const Fini::StateDesc* popup = tutorialPopupFor(game.getModel().getJournal().getTutorial(),
                                                        &TutorialOpenedJournalButton::getStateDescriptor(),
                                                        &TutorialOpenedJournalInfo::getStateDescriptor()))
        return transit(popup);
    return Fini::Result::handled();
}
}
