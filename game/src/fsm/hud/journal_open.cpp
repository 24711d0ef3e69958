/*
 * Turns clicks on the journal button into gameplay events and keeps the section's open flag in
 * step with the screen. The constructor attaches the enter, leave and click callbacks, and the
 * destructor removes them by the button's name. A click posts its request and flips the flag at
 * once, while the screen's notifications change the flag only where it differs.
 */
#include "game/src/fsm/hud/journal_open.h"

#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/journal_closed.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<JournalOpen> journalOpenRegistration;
}

JournalOpen::JournalOpen()
{
    attachGuiCallbacks();
}

JournalOpen::~JournalOpen()
{
    // The click callback captures this state, so it must not outlive it.
    getSection().getGui().removeWidgetEventCallbacks(CrcString(JournalBase::buttonName));
}

void JournalOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<JournalOpen, FsmEvents::Callbacks::JournalClosing, FsmEvents::Callbacks::JournalOpening>(desc);
}

void JournalOpen::attachGuiCallbacks()
{
    ORB_CHECK(!callbacksAttached_);
    callbacksAttached_ = true;
    Gui::GuiManager& gui = getSection().getGui();
    const CrcString id(JournalBase::buttonName);
    Journal& section = getSection();
    auto enter = [&section] { section.onJournalButtonMouseEnter(); };
    gui.addWidgetEventCallback(id, *new Gui::WidgetMouseEnterReaction<decltype(enter)>(enter), true);
    auto leave = [&section] { section.onJournalButtonMouseLeave(); };
    gui.addWidgetEventCallback(id, *new Gui::WidgetMouseLeaveReaction<decltype(leave)>(leave), true);
    auto click = [this] { onJournalButtonClicked(); };
    gui.addWidgetEventCallback(id, *new Gui::WidgetClickReaction<decltype(click)>(click), true);
}

void JournalOpen::onJournalButtonClicked()
{
    Journal& section = getSection();
    // Changed at once: the screen's later notification then finds it in agreement.
    if (section.isJournalOpen())
        postEvent(GameplayEvents::CloseJournal());
    else
        postEvent(GameplayEvents::OpenJournal());
    // The flag is read above before it flips here: from false, OpenJournal is posted and the flag
    // becomes true, so the next click posts CloseJournal.
    section.setJournalOpen(!section.isJournalOpen(), true);
}

Fini::Result JournalOpen::react(const FsmEvents::Callbacks::JournalClosing&)
{
    // After a click the flag is already false, so the hook does not run twice for one change.
    if (getSection().isJournalOpen())
        getSection().setJournalOpen(false, false);
    return Fini::Result::unhandled();
}

Fini::Result JournalOpen::react(const FsmEvents::Callbacks::JournalOpening&)
{
    if (!getSection().isJournalOpen())
        getSection().setJournalOpen(true, false);
    // Unhandled even when the flag changed, so this state does not claim the notification.
    return Fini::Result::unhandled();
}
}
