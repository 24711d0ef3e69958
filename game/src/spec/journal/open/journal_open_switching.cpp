/*
 * Fades the journal from one mode to another by moving a value from 0 to 1 and deriving the alphas
 * of two pages and two bookmarks from it. The constructor settles the target and enables its
 * screen beside the one being left. Updates move the value on, and reaching the end posts
 * EventContinue, whose handler enters the target's mode state.
 */
#include "game/src/spec/journal/open/journal_open_switching.h"

#include "game/src/spec/journal/modes/journal_mode.h"
#include "game/src/spec/journal/open/journal_open_mode_base.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/image.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::JournalOpenStates
{
namespace
{
const Fini::StateRegistration<Switching> switchingRegistration;

// A null widget is skipped: when the target has no screen the constructor returns early with the
// four pointers null, yet updates still call this.
void setAlpha(Gui::Widget* widget, float alpha)
{
    if (widget)
        widget->setAlpha(alpha);
}
}

Switching::Switching()
    : journal_(ancestor<Journal>()),
      changer_(Vector1(0.0f), Vector1(1.0f), journal_.getRoot().getSpecConfig().journal_.switchModeSpeed)
{
    const Parameters* parameters = getFsm().getParameters<Parameters>();
    targetMode_ = parameters ? parameters->targetMode_ : journal_.getCurrentModeType();
    const bool neighboursChanged = parameters && parameters->neighboursChanged;
    const JournalModeType from = journal_.getCurrentModeType();
    ORB_CHECK(targetMode_ != journal_.getCurrentModeType());
    JournalMode* target = journal_.getMode(targetMode_);
    if (!target)
    {
        // No such screen: the fade runs on the mode shown and returns to it.
        targetMode_ = from;
        return;
    }
    dropHover(*journal_.getMode(from));

    fromPage_ = journal_.getModeWidget(from);
    setAlpha(fromPage_, 1.0f);
    fromBookmark_ = journal_.getModeButton(from);
    if (fromBookmark_)
    {
        // Made visible at alpha 0, so it fades in from nothing.
        fromBookmark_->setVisible(true);
        fromBookmark_->setAlpha(0.0f);
    }
    target->setEnabled(true);
    toPage_ = journal_.getModeWidget(targetMode_);
    if (toPage_)
    {
        toPage_->setVisible(true);
        toPage_->setAlpha(0.0f);
    }
    Gui::Button* toBookmark = journal_.getModeButton(targetMode_);
    toBookmark_ = toBookmark;
    journal_.refreshBookmarkGlows(toBookmark);
    journal_.refreshResourceGroups(neighboursChanged
                                       ? JournalResourceGroups::Neighbour | JournalResourceGroups::MapHover
                                       : JournalResourceGroups::MapHover);
    journal_.preloadTextures();
}

Switching::~Switching()
{
    // Tests the target as settled by the constructor, which is the mode left when the one asked
    // for has no screen.
    if (targetMode_ != JMT_Map)
        journal_.refreshLocationMap();
}

void Switching::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Switching, FsmEvents::Update, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent,
                       FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip, EventContinue>(desc);
}

Fini::Result Switching::react(const FsmEvents::Update& event)
{
    changer_.update(event.dt);
    const float v = changer_.current_.x;
    // Pages and bookmarks fade in opposite directions: at v = 0.25 the page left has 0.75 and its
    // bookmark 0.25, the page entered 0.25 and its bookmark 0.75.
    setAlpha(fromPage_, 1.0f - v);
    setAlpha(toPage_, v);
    setAlpha(fromBookmark_, v);
    setAlpha(toBookmark_, 1.0f - v);
    // The exact comparison relies on the changer landing on its target, not just near it.
    if (v == changer_.target_.x)
        postEvent(EventContinue());
    return Fini::Result::unhandled();
}

Fini::Result Switching::react(const FsmEvents::UpdateCursor& event)
{
    *event.cursor = CrcString(JournalOpen::idleCursor);
    return Fini::Result::handled();
}

Fini::Result Switching::react(const FsmEvents::UpdateCursorTooltip& event)
{
    event.tooltip->reset();
    *event.text = tooltipOwner;
    return Fini::Result::handled();
}

Fini::Result Switching::react(const EventContinue&)
{
    return enterModeState(*this, targetMode_);
}
}
