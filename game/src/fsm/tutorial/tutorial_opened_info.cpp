/*
 * Shows an information step of the main tutorial and takes all mouse and key input while it is
 * open. The OK button and the permitted HUD buttons post EventClose, while an unused click or key
 * closes at once; both ways end in close(). The HUD lock is posted by the constructor and released
 * by the destructor, so it ends with the state however that is left.
 */
#include "game/src/fsm/tutorial/tutorial_opened_info.h"

#include "game/src/fsm/tutorial/tutorial_closed.h"
#include "game/src/gamecore/tutorial.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TutorialOpenedInfo> tutorialOpenedInfoRegistration;

// The HUD buttons the step leaves usable; none when no step could be read.
std::int32_t lockFlagsOf(const Gamecore::Tutorial& tutorial)
{
    std::int32_t flags = 0;
    if (const auto& step = tutorial.getActive())
    {
        if (step->journalButtonAllowed_)
            flags |= HudEvents::LockInput::keepJournalButton;
        if (step->hintButtonAllowed_)
            flags |= HudEvents::LockInput::keepHintButton;
    }
    return flags;
}
}

TutorialOpenedInfo::TutorialOpenedInfo() : StateImpl(infoLayout, false)
{
    // The base constructor has already run and may have dropped the step; the flags are then 0.
    postEvent(HudEvents::LockInput::lock(lockFlagsOf(getTutorial())));
    // The callback has no reaction result to return, so it posts EventClose and leaves the
    // transition to that event's reaction.
    const auto ok = [this] { postEvent(EventClose()); };
    getGui().addWidgetEventCallback(CrcString("button_ok"), *new Gui::WidgetClickReaction<decltype(ok)>(ok), true);
}

TutorialOpenedInfo::~TutorialOpenedInfo()
{
    postEvent(HudEvents::LockInput::release());
}

void TutorialOpenedInfo::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<TutorialOpenedInfo, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent,
                       FsmEvents::UpdateCursorTooltip, GameplayEvents::OpenJournal, HudEvents::HintRequested,
                       EventClose>(desc);
}

Fini::Result TutorialOpenedInfo::close()
{
    // The script runs before the transition. If it shows a next step, the refresh posted by
    // TutorialClosed on entry finds that step and opens its pop-up.
    finishStep();
    return transit<TutorialClosed>();
}

Fini::Result TutorialOpenedInfo::react(const FsmEvents::MouseEvent& event)
{
    const bool used = getGui().onMouseEvent(event.kind, event.x, event.y, 0);
    // A release the dialog left unused is a click beside it.
    if (!used && event.kind == FsmEvents::MouseEvent::LeftRelease)
        return close();
    // Handled even when the GUI had no use for it, so the game beneath does not react to the
    // pointer.
    return Fini::Result::handled();
}

Fini::Result TutorialOpenedInfo::react(const FsmEvents::KeyboardEvent& event)
{
    const bool used = getGui().onKeyEvent(event.kind, event.key);
    // Only a key going down closes; an unused key release is swallowed.
    if (!used && event.kind == FsmEvents::KeyboardEvent::KeyDown)
        return close();
    return Fini::Result::handled();
}

// Nothing beneath the whole-screen step shows its tooltip.
Fini::Result TutorialOpenedInfo::react(const FsmEvents::UpdateCursorTooltip& event)
{
    return hideTooltip(event);
}

Fini::Result TutorialOpenedInfo::react(const GameplayEvents::OpenJournal&)
{
    const auto& step = getTutorial().getActive();
    // The request itself is passed on as unhandled, so the journal can still open while the posted
    // event closes this step. When the step does not allow the button, the pop-up stays.
    if (step && step->journalButtonAllowed_)
        postEvent(EventClose());
    return Fini::Result::unhandled();
}

Fini::Result TutorialOpenedInfo::react(const HudEvents::HintRequested&)
{
    const auto& step = getTutorial().getActive();
    // Works like OpenJournal: the step closes and the hint request still travels on.
    if (step && step->hintButtonAllowed_)
        postEvent(EventClose());
    return Fini::Result::unhandled();
}

Fini::Result TutorialOpenedInfo::react(const EventClose&)
{
    return close();
}
}
