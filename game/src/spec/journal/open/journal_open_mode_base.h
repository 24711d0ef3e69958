#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/journal_events.h"
#include "game/src/fsm/journal_mode_type.h"

#include "fini/ex/abstract_state.h"

#include <optional>

namespace Gui
{
class GuiManager;
}

namespace FsmStates
{
class Journal;
class JournalMode;
}

namespace FsmStates::JournalOpenStates
{
// Enters the state of the mode; a value outside the three modes is a failed
// check and enters nothing (handled).
Fini::Result enterModeState(Fini::StateBase& from, JournalModeType mode);

// Every layout of the screen loses its hover, so nothing of a mode being
// left stays highlighted.
void dropHover(JournalMode& mode);

// What the three mode states share: a bookmark for another mode starts the
// cross-fade, choosing the first unread story note for the story bookmark.
class ModeBase : public Fini::Ex::AbstractState<ModeBase>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const JournalEvents::SwitchMode& event);

protected:
    ModeBase();

    Journal& getJournal() const { return journal_; }

private:
    Journal& journal_;
};
}
