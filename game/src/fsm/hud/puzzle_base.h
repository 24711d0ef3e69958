#pragma once

#include "game/src/fsm/hud/section_base.h"

#include "fini/ex/abstract_state.h"

#include <memory>

namespace Gui
{
class Button;
class ProgressIndicator;
class Widget;
}

namespace FsmStates::HudStates
{
// The puzzle panel: a skip button that wakes once the progress indicator is
// full, and a help button. What skipping and help do is the puzzle's.
class PuzzleBase : public Fini::Ex::AbstractState<PuzzleBase, SectionBase>
{
public:
    static constexpr const char* panelName = "puzzle_panel";
    static constexpr const char* skipButtonName = "puzzle_skip";
    static constexpr const char* helpButtonName = "puzzle_help";
    static constexpr const char* skipProgressName = "puzzle_skip_progress";

    Gui::Widget* getPanel() const { return panel_; }
    Gui::Button* getSkipButton() const { return skipButton_; }
    Gui::Button* getHelpButton() const { return helpButton_; }
    Gui::ProgressIndicator* getSkipProgress() const { return skipProgress_; }

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
    // A fade of the panel.
    virtual std::unique_ptr<Gamecore::ReversibleAnimation> createHider();

private:
    Gui::Widget* panel_ = nullptr;
    Gui::Button* skipButton_ = nullptr;
    Gui::Button* helpButton_ = nullptr;
    Gui::ProgressIndicator* skipProgress_ = nullptr;
};
}
