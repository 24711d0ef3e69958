#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_open_base.h"

#include "fini/ex/abstract_state.h"

namespace Gui
{
class Button;
class ProgressIndicator;
}

namespace FsmStates::HudStates
{
class Puzzle;
class PuzzleClosed;
class PuzzleOpen;

// The open puzzle panel: it follows the puzzle's skip progress, wakes the skip
// button once it is full, asks for confirmation before a skip and asks the
// puzzle for help. A click on the skip button while it sleeps says it is not
// ready and goes no further. The widgets are the section's, read there each time, so a
// layout reload leaves nothing dangling here.
class PuzzleOpenBase
    : public Fini::Ex::AbstractState<PuzzleOpenBase,
                                     ExclusiveSectionOpenBase<HudEvents::HidePuzzle, PuzzleOpen, PuzzleClosed, Puzzle>>
{
public:
    static constexpr const char* skipConfirmationText = "ui/confirmations/skip_puzzle";
    static constexpr const char* skipNotReadyText = "ui/messages/skip_not_ready";
    // The indicator's scale for a full progress.
    static constexpr float progressScale = 1000.0f;

    ~PuzzleOpenBase() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::UpdateSkipPuzzleProgress& event);
    Fini::Result react(const HudEvents::MouseEvent& event);

protected:
    PuzzleOpenBase();

    void onOpened() override;
    // After each progress update was applied.
    virtual void onSkipProgress(float progress) {}

private:
    void attachGuiCallbacks();
    // The panel stands still and no state forbids skipping or help now.
    bool mayAct() const;
    void onSkipClicked();
    void onHelpClicked();

    Gui::Button* skipButton() const;
    Gui::ProgressIndicator* skipProgress() const;

    bool callbacksAttached_ = false;
};
}
