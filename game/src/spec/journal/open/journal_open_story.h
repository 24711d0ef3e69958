#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/spec/journal/journal_open.h"
#include "game/src/spec/journal/open/journal_open_mode_base.h"

#include "fini/ex/state_impl.h"

namespace Gamecore
{
class Journal;
}

namespace FsmStates
{
class JournalModeStory;
}

namespace FsmStates::JournalOpenStates
{
// The story mode: the page buttons turn to the note before or after, which
// is marked read; the journal state then shows it.
class Story : public Fini::Ex::State<JournalOpen, Story, 0, ModeBase>
{
public:
    Story();
    ~Story() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);

private:
    void attachGuiCallbacks();
    // To the note at the current index plus step, when there is one.
    void turnPage(int step);

    JournalModeStory& screen_;
    Gamecore::Journal& model_;
    bool callbacksAttached_ = false;
};
}
