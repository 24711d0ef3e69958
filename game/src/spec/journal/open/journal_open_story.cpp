/*
 * Runs the open journal while the story screen is shown. Entering the state makes story the
 * current mode, marks the note at the current index read and hooks the page buttons; leaving it
 * drops the hover and the hooks. Mouse and keyboard events go to the screen's GUI, whose button
 * clicks come back through the hooks into turnPage. That method posts the page change and leaves
 * the model's index alone.
 */
#include "game/src/spec/journal/open/journal_open_story.h"

#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/journal_widget_reactions.h"
#include "game/src/spec/journal/modes/journal_mode_story.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

#include <array>
#include <string>

namespace FsmStates::JournalOpenStates
{
namespace
{
const Fini::StateRegistration<Story> storyRegistration;

const std::array<CrcString, 2> backIds{CrcString("btn_back"), CrcString("btn_back_hl")};
const std::array<CrcString, 2> forwardIds{CrcString("btn_fwd"), CrcString("btn_fwd_hl")};
}

Story::Story() : screen_(getJournal().getStoryMode()), model_(getJournal().getJournalModel())
{
    getJournal().setCurrentMode(JMT_Story);
    // The index may lie past the end: with an empty storyline 0 < 0 fails and nothing is marked.
    const unsigned index = model_.getCurrentStoryIndex();
    if (index < model_.getStoryline().size())
    {
        const Gamecore::Journal::MapMarkerDef element = model_.getStoryline()[index];
        model_.removeUnreadMarker(element.mapId_, element.markerName_);
    }
    attachGuiCallbacks();
}

Story::~Story()
{
    dropHover(screen_);
    callbacksAttached_ = false;
    // The callbacks capture this, so they must be off the screen's widgets before the state is
    // gone.
    for (const auto* ids : {&backIds, &forwardIds})
        for (const CrcString& id : *ids)
            screen_.getBase().removeWidgetEventCallbacks(id);
}

void Story::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Story, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor>(desc);
}

void Story::attachGuiCallbacks()
{
    ORB_CHECK(!callbacksAttached_);
    callbacksAttached_ = true;
    for (const CrcString& id : backIds)
        JournalWidgetReactions::onClick(screen_.getBase(), id, [this] { turnPage(-1); });
    for (const CrcString& id : forwardIds)
        JournalWidgetReactions::onClick(screen_.getBase(), id, [this] { turnPage(1); });
}

void Story::turnPage(int step)
{
    // Signed, so that a step back from index 0 gives -1 and is refused. With two notes a step on
    // from 1 gives 2, the size, and is refused too.
    const long next = long(model_.getCurrentStoryIndex()) + step;
    if (next < 0 || next >= long(model_.getStoryline().size()))
        return;
    // A copy: marking it read must not touch what is posted.
    const Gamecore::Journal::MapMarkerDef element = model_.getStoryline()[std::size_t(next)];
    model_.removeUnreadMarker(element.mapId_, element.markerName_);
    postEvent(JournalEvents::Callbacks::StoryPageTurn());
    postEvent(JournalEvents::SwitchStoryPage(element.mapId_, element.markerName_));
}

Fini::Result Story::react(const FsmEvents::MouseEvent& event)
{
    return screen_.getBase().onMouseEvent(event.kind, event.x, event.y, 0) ? Fini::Result::handled()
                                                                           : Fini::Result::unhandled();
}

Fini::Result Story::react(const FsmEvents::KeyboardEvent& event)
{
    return screen_.getBase().onKeyEvent(event.kind, event.key) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Story::react(const FsmEvents::UpdateCursor& event)
{
    // The idle cursor is written first and stands unless the mouse is over a widget, even when the
    // event goes on unhandled.
    Gui::GuiManager& gui = screen_.getBase();
    *event.cursor = CrcString(JournalOpen::idleCursor);
    if (gui.isMouseOverWidget(event.x, event.y))
    {
        *event.cursor = CrcString(JournalOpen::interactCursor);
        return Fini::Result::handled();
    }
    return gui.getRootWidget().pickWidget(event.x, event.y, false) ? Fini::Result::handled()
                                                                   : Fini::Result::unhandled();
}
}
