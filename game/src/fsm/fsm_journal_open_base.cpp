/*
 * Feeds input to the journal's layouts while the journal is open. Mouse, key, cursor and tooltip
 * events take the same path: a hook of the concrete journal goes first, then the layouts, and the
 * result says whether the event was used. A click on a layout's close button is posted as
 * CloseJournal, so it ends in the same reaction as a close request from elsewhere.
 */
#include "game/src/fsm/fsm_journal_open_base.h"

#include "game/src/fsm/fsm_journal_base.h"
#include "game/src/spec/journal/journal_closing.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates
{
JournalOpenBase::JournalOpenBase() : journal_(&Fini::requireAncestor<JournalBase>(*this))
{
    attachGuiCallbacks();
}

JournalOpenBase::~JournalOpenBase()
{
    // The registered reactions capture this state, so they have to leave the layouts before it is
    // destroyed.
    detachGuiCallbacks();
}

void JournalOpenBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<JournalOpenBase, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor,
                       FsmEvents::UpdateCursorTooltip, GameplayEvents::CloseJournal>(desc);
}

void JournalOpenBase::attachGuiCallbacks()
{
    // A second attach without a detach between would register the click twice on every layout.
    ORB_CHECK(!callbacksAttached_);
    callbacksAttached_ = true;
    // Layouts added after this walk get no close reaction until the callbacks are detached and
    // attached again.
    for (Gui::GuiManager& manager : journal_->getGuiManagers())
    {
        auto reaction = [this] { onCloseClicked(); };
        manager.addWidgetEventCallback(CrcString(closeButton),
                                       *new Gui::WidgetClickReaction<decltype(reaction)>(reaction), true);
    }
}

void JournalOpenBase::detachGuiCallbacks()
{
    callbacksAttached_ = false;
    for (Gui::GuiManager& manager : journal_->getGuiManagers())
        manager.removeWidgetEventCallbacks(CrcString(closeButton));
}

void JournalOpenBase::onCloseClicked()
{
    beforeClose();
    // Posted, so that the transition does not destroy this state while a layout is still
    // delivering the click.
    postEvent(GameplayEvents::CloseJournal());
}

Fini::Result JournalOpenBase::react(const FsmEvents::MouseEvent& event)
{
    if (preMouseEvent(event))
        return Fini::Result::handled();
    auto& managers = journal_->getGuiManagers();
    bool used = false;
    if (isMouseTopmostFirst(event))
    {
        for (auto manager = managers.rbegin(); manager != managers.rend() && !used; ++manager)
            used = manager->onMouseEvent(event.kind, event.x, event.y, 0);
    }
    else
    {
        // The call stands left of the "or", so a layout is still offered the event after an
        // earlier one used it.
        for (Gui::GuiManager& manager : managers)
            used = manager.onMouseEvent(event.kind, event.x, event.y, 0) || used;
    }
    // The hook is asked even when a layout used the event.
    const bool swallowed = postMouseEvent(event);
    return used || swallowed ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result JournalOpenBase::react(const FsmEvents::KeyboardEvent& event)
{
    if (preKeyboardEvent(event))
        return Fini::Result::handled();
    auto& managers = journal_->getGuiManagers();
    for (auto manager = managers.rbegin(); manager != managers.rend(); ++manager)
        if (manager->onKeyEvent(event.kind, event.key))
            return Fini::Result::handled();
    return postKeyboardEvent(event) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result JournalOpenBase::react(const FsmEvents::UpdateCursor& event)
{
    if (updateSpecificCursor(event))
        return Fini::Result::handled();
    // Off the widgets the cursor stays untouched and the event unhandled, so another state can
    // answer it.
    if (!journal_->isWidgetAt(event.x, event.y))
        return Fini::Result::unhandled();
    *event.cursor = CrcString("idle");
    return Fini::Result::handled();
}

Fini::Result JournalOpenBase::react(const FsmEvents::UpdateCursorTooltip& event)
{
    if (updateSpecificTooltip(event))
        return Fini::Result::handled();
    if (!journal_->isWidgetAt(event.x, event.y))
        return Fini::Result::unhandled();
    event.tooltip->reset();
    *event.text = ownerName;
    return Fini::Result::handled();
}

Fini::Result JournalOpenBase::react(const GameplayEvents::CloseJournal&)
{
    return transit<JournalClosing>();
}
}
