/*
 * Declares the state that fills the time between two modes of the open journal. Parameters carry
 * the target into the constructor, updates drive the fade, and EventContinue, which the state
 * posts to itself, ends it.
 */
#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/journal_mode_type.h"
#include "game/src/spec/journal/journal_open.h"

#include "fini/state_impl.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

namespace Gui
{
class Widget;
}

namespace FsmStates::JournalOpenStates
{
// The cross-fade from the mode shown to another: both screens draw, the
// pages and the two bookmarks fade, and no input gets through meanwhile.
class Switching : public Fini::State<JournalOpen, Switching, 0>
{
public:
    static constexpr const char* tooltipOwner = "_journal_switching_mode_";

    struct Parameters
    {
        JournalModeType targetMode_;
        // When true, the Neighbour resource group is refreshed along with MapHover.
        bool neighboursChanged;
    };

    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    Switching();
    ~Switching() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    // Handled without a look at the event, so clicks and keys stop here during the fade.
    Fini::Result react(const FsmEvents::MouseEvent&) { return Fini::Result::handled(); }
    Fini::Result react(const FsmEvents::KeyboardEvent&) { return Fini::Result::handled(); }
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const EventContinue& event);

private:
    Journal& journal_;
    JournalModeType targetMode_ = JMT_Map;
    ValueChanger<Vector1> changer_;
    // These four stay null when the mode asked for has no screen.
    Gui::Widget* fromPage_ = nullptr;
    Gui::Widget* fromBookmark_ = nullptr;
    Gui::Widget* toPage_ = nullptr;
    Gui::Widget* toBookmark_ = nullptr;
};
}
