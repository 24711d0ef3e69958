#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"

#include "fini/ex/abstract_state.h"

namespace FsmStates
{
class JournalBase;

// The open journal: input over its layouts, the cursor and tooltip over its
// widgets, and the close button "btn_close" of every layout. The concrete
// journal answers the hooks; the base's answers leave everything to the
// layouts.
class JournalOpenBase : public Fini::Ex::AbstractState<JournalOpenBase>
{
public:
    static constexpr const char* closeButton = "btn_close";
    static constexpr const char* ownerName = "_journal_";

    static void declare(Fini::StateDesc& desc);

    ~JournalOpenBase() override;

    // Registers, on every layout, the close button's click.
    void attachGuiCallbacks();
    void detachGuiCallbacks();

    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const GameplayEvents::CloseJournal& event);

protected:
    JournalOpenBase();

    JournalBase& getJournal() const { return *journal_; }

    // The concrete journal's own widget reactions.
    virtual void onDetachGuiCallbacks() {}
    virtual void onAttachGuiCallbacks() {}
    // True offers a mouse event to the layouts from the topmost down, stopping
    // at the first that uses it; false offers it to all, bottom first.
    virtual bool isMouseTopmostFirst(const FsmEvents::MouseEvent& event) { return true; }
    // True: the concrete journal used the input before the layouts saw it.
    virtual bool preKeyboardEvent(const FsmEvents::KeyboardEvent& event) { return false; }
    virtual bool preMouseEvent(const FsmEvents::MouseEvent& event) { return false; }
    // Asked when no layout used the key, and after the layouts for the mouse; true swallows it.
    virtual bool postKeyboardEvent(const FsmEvents::KeyboardEvent& event) { return false; }
    virtual bool postMouseEvent(const FsmEvents::MouseEvent& event) { return false; }
    // True: the concrete journal answered.
    virtual bool updateSpecificCursor(const FsmEvents::UpdateCursor& event) { return false; }
    virtual bool updateSpecificTooltip(const FsmEvents::UpdateCursorTooltip& event) { return false; }
    // The close button was clicked; the close request follows.
    virtual void beforeClose() {}

private:
    void onCloseClicked();

    JournalBase* journal_;
    bool callbacksAttached_ = false;
};
}
