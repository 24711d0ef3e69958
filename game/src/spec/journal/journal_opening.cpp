/*
 * Starts the opening: the journal is marked shown, its mode settled and its textures loaded before
 * the first fade step.
 */
#include "game/src/spec/journal/journal_opening.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<JournalOpening> journalOpeningRegistration;

// Called from the initialiser list, so this is done before the constructor body refreshes and
// preloads the groups for the mode. An unavailable map falls back to the story.
Journal& shownJournal(Journal& journal)
{
    journal.setShown(true);
    if (journal.getCurrentModeType() == JMT_Map && !journal.isMapModeAvailable())
        journal.setCurrentMode(JMT_Story);
    return journal;
}
}

JournalOpening::JournalOpening() : fade_(shownJournal(ancestor<Journal>()), 1.0f)
{
    Journal& journal = ancestor<Journal>();
    journal.refreshResourceGroups(JournalResourceGroups::Neighbour);
    journal.preloadTextures();
    journal.refreshLocationMap();
}
}
