/*
 * Joins the button's clicks and the screen's notifications, which both end in the open flag kept
 * by the section, not by this state. The callbacks are attached on construction and removed on
 * destruction.
 */
#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_open_base.h"
#include "game/src/spec/hud/journal.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
class JournalClosed;
class JournalOpen;

// The journal button in play: its clicks open and close the journal screen.
class JournalOpen
    : public Fini::Ex::DefaultState<Journal, JournalOpen, 0,
                                    SectionOpenBase<HudEvents::HideJournal, JournalOpen, JournalClosed, Journal>>
{
public:
    JournalOpen();
    ~JournalOpen() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Callbacks::JournalClosing& event);
    Fini::Result react(const FsmEvents::Callbacks::JournalOpening& event);

private:
    void attachGuiCallbacks();
    void onJournalButtonClicked();

    // Set by attachGuiCallbacks, which checks it first because one state attaches only once.
    bool callbacksAttached_ = false;
};
}
