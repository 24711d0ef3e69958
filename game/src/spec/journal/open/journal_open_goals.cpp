/*
 * Runs the goals screen while it is the open mode. Entering records the mode, clears the unread
 * goals and ties callbacks to the goal buttons; leaving drops the hover and takes the callbacks
 * off. Mouse and key events go to the screen's GUI, and the callbacks it fires change the hovered
 * or the current goal and redraw what depends on it.
 */
#include "game/src/spec/journal/open/journal_open_goals.h"

#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/journal_widget_reactions.h"
#include "game/src/spec/journal/modes/journal_mode_goals.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

#include <cstdio>

namespace FsmStates::JournalOpenStates
{
namespace
{
const Fini::StateRegistration<Goals> goalsRegistration;

CrcString goalButtonId(unsigned index)
{
    // Pads to two digits: index 3 gives "btn_goal_03" and index 100 gives "btn_goal_100".
    char id[32];
    std::snprintf(id, sizeof id, "btn_goal_%02u", index);
    return CrcString(id);
}
}

Goals::Goals() : screen_(getJournal().getGoalsMode()), model_(getJournal().getJournalModel())
{
    getJournal().setCurrentMode(JMT_Goals);
    model_.removeUnreadGoals();
    attachGuiCallbacks();
}

Goals::~Goals()
{
    // Done while the callbacks are still attached, so that a leave callback can reset the hovered
    // goal and bring back the current goal's page.
    dropHover(screen_);
    detachGuiCallbacks();
}

void Goals::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Goals, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor>(desc);
}

void Goals::attachGuiCallbacks()
{
    ORB_CHECK(!callbacksAttached_);
    ORB_CHECK(numGoalsInList_ == 0);
    callbacksAttached_ = true;
    Gui::GuiManager& gui = screen_.getBase();
    // The first index without a button ends the list, so the buttons must be numbered from 00
    // without gaps.
    for (unsigned i = 0;; ++i)
    {
        const CrcString id = goalButtonId(i);
        if (!dynamic_cast<Gui::Button*>(gui.getRootWidget().findWidget(id, false)))
            break;
        JournalWidgetReactions::onMouseEnter(gui, id, [this, i] {
            postEvent(JournalEvents::Callbacks::TextButtonMouseEnter());
            screen_.setHoveredGoal(i);
            screen_.refreshGoalButton(i);
            screen_.showGoalDetails(i);
        });
        JournalWidgetReactions::onMouseLeave(gui, id, [this, i] {
            // Cleared before the button is refreshed, so that it is redrawn as no longer hovered.
            screen_.setHoveredGoal(std::nullopt);
            screen_.refreshGoalButton(i);
            screen_.showGoalDetails(model_.getCurrentGoalIndex());
        });
        JournalWidgetReactions::onClick(gui, id, [this, i] {
            postEvent(JournalEvents::Callbacks::GoalClick());
            model_.setCurrentGoalIndex(i);
            screen_.refreshGoalsList();
        });
        ++numGoalsInList_;
    }
}

void Goals::detachGuiCallbacks()
{
    callbacksAttached_ = false;
    // Goes by the count kept while attaching, not by a new search of the GUI; zeroing it
    // afterwards lets the checks in attachGuiCallbacks() pass again.
    for (unsigned i = 0; i < numGoalsInList_; ++i)
        screen_.getBase().removeWidgetEventCallbacks(goalButtonId(i));
    numGoalsInList_ = 0;
}

Fini::Result Goals::react(const FsmEvents::MouseEvent& event)
{
    return screen_.getBase().onMouseEvent(event.kind, event.x, event.y, 0) ? Fini::Result::handled()
                                                                           : Fini::Result::unhandled();
}

Fini::Result Goals::react(const FsmEvents::KeyboardEvent& event)
{
    return screen_.getBase().onKeyEvent(event.kind, event.key) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Goals::react(const FsmEvents::UpdateCursor& event)
{
    if (!screen_.getBase().getRootWidget().pickWidget(event.x, event.y, false))
        return Fini::Result::unhandled();
    *event.cursor = CrcString(JournalOpen::idleCursor);
    return Fini::Result::handled();
}
}
