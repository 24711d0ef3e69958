/*
 * Links the puzzle and the player while the panel is open. Progress updates set the indicator and
 * enable or disable the skip button, while clicks on skip and help arrive through GUI callbacks
 * that last from construction to destruction. Both clicks and the not-ready text must first pass
 * mayAct. A skip click only queues a confirmation message and asks for the dialog, whereas help is
 * requested directly.
 */
#include "game/src/fsm/hud/puzzle_open_base.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/hud/puzzle_closed.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/gamecore/message_box_data.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_animation.h"
#include "game/src/localization/string_base.h"
#include "game/src/spec/hud/puzzle.h"
#include "game/src/spec/hud/puzzle_open.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/progress_indicator.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cmath>
#include <cstdint>

namespace FsmStates::HudStates
{
PuzzleOpenBase::PuzzleOpenBase()
{
    attachGuiCallbacks();
}

PuzzleOpenBase::~PuzzleOpenBase()
{
    Gui::GuiManager& gui = getSection().getGui();
    // Both click callbacks capture this state, so they have to be gone before it is.
    gui.removeWidgetEventCallbacks(CrcString(PuzzleBase::skipButtonName));
    gui.removeWidgetEventCallbacks(CrcString(PuzzleBase::helpButtonName));
    callbacksAttached_ = false;
    if (Gui::Button* skip = skipButton())
        skip->disable();
}

void PuzzleOpenBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PuzzleOpenBase, HudEvents::UpdateSkipPuzzleProgress, HudEvents::MouseEvent>(desc);
}

Gui::Button* PuzzleOpenBase::skipButton() const
{
    return getSection().getSkipButton();
}

Gui::ProgressIndicator* PuzzleOpenBase::skipProgress() const
{
    return getSection().getSkipProgress();
}

void PuzzleOpenBase::attachGuiCallbacks()
{
    ORB_CHECK(!callbacksAttached_);
    callbacksAttached_ = true;
    Gui::GuiManager& gui = getSection().getGui();
    auto skip = [this] { onSkipClicked(); };
    gui.addWidgetEventCallback(CrcString(PuzzleBase::skipButtonName),
                               *new Gui::WidgetClickReaction<decltype(skip)>(skip), true);
    auto help = [this] { onHelpClicked(); };
    gui.addWidgetEventCallback(CrcString(PuzzleBase::helpButtonName),
                               *new Gui::WidgetClickReaction<decltype(help)>(help), true);
}

void PuzzleOpenBase::onOpened()
{
    // Asleep after every opening until a progress update says otherwise.
    if (Gui::Button* skip = skipButton())
        skip->disable();
}

Fini::Result PuzzleOpenBase::react(const HudEvents::UpdateSkipPuzzleProgress& event)
{
    // Rounding a NaN or an infinity to an integer has no defined value, so the indicator then
    // keeps its last state.
    if (Gui::ProgressIndicator* indicator = skipProgress(); indicator && std::isfinite(event.progress))
    {
        // Not clamped above: a progress past full shows past full.
        const long state = std::lround(event.progress * progressScale);
        // Negative progress is raised to 0 before the unsigned cast, which would otherwise wrap to
        // a huge number: 0.5 gives 500, 1.2 gives 1200 and -0.2 gives 0.
        indicator->setState(static_cast<std::uint32_t>(state > 0 ? state : 0));
    }
    if (Gui::Button* skip = skipButton())
    {
        // Tests the raw progress, not the rounded one: 0.9996 shows as 1000 yet leaves the button
        // disabled. A NaN fails the comparison and disables it too.
        if (event.progress >= 1.0f)
            skip->enable();
        else
            skip->disable();
    }
    onSkipProgress(event.progress);
    return Fini::Result::handled();
}

Fini::Result PuzzleOpenBase::react(const HudEvents::MouseEvent& event)
{
    const Gui::Button* skip = skipButton();
    // An enabled button is left to its click callback; this path serves only a visible, disabled
    // one under the cursor.
    if (!skip || skip->isEnabled() || !skip->isVisible() || !skip->isPointInside(event.x, event.y) || !mayAct())
        return Fini::Result::unhandled();
    // Above the panel: the location's texts lie under the HUD.
    static const Vector3 place(440.0f, 540.0f, 0.0f);
    // Other mouse events over the sleeping button are handled as well but post no text, so one
    // click gives one message.
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
        postEvent(
            LocationBubbleEvents::ShowFreeReactiveText(CrcString(skipNotReadyText), std::nullopt, std::nullopt, place));
    return Fini::Result::handled();
}

bool PuzzleOpenBase::mayAct() const
{
    // Progress 0 means fully shown, so a panel still fading in or out refuses; a section without a
    // hider passes.
    if (Gamecore::ReversibleAnimation* hider = getSection().getHider(); hider && hider->getProgress() != 0.0f)
        return false;
    return ancestor<Gameplay>().queryPuzzleSkipOrHint();
}

void PuzzleOpenBase::onSkipClicked()
{
    // Asked again at the click, because an enabled button says nothing about a moving panel or
    // what the gameplay allows.
    if (!mayAct())
        return;
    const std::string text = StringBase::instance()->getString(CrcString(skipConfirmationText));
    // The message is pushed before the event that asks for the dialog is posted.
    Fini::requireAncestor<HudBase>(*this).getModel().pushMessage(Gamecore::MessageBoxData(
        "confirmation", text, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false));
    postEvent(GameEvents::ShowIngameDialog());
}

void PuzzleOpenBase::onHelpClicked()
{
    if (!mayAct())
        return;
    postEvent(GameEvents::HelpMinigame());
}
}
