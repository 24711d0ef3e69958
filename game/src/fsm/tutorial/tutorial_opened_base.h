#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"

#include "fini/ex/abstract_state.h"

#include <memory>

namespace Gamecore
{
class Model;
class Tutorial;
}
namespace Gui
{
class GuiManager;
class Image;
class Label;
class Widget;
}

namespace FsmStates
{
class GameBase;
class Gameplay;

// A tutorial step shown as a pop-up over the game: its own GUI from the
// state's layout, the text frame placed beside the target and the arrow on
// it. The main tutorial's pop-ups live in gameplay region 3, the journal's in
// region 6; each reads its step from its own record of the model.
class TutorialOpenedBase : public Fini::Ex::AbstractState<TutorialOpenedBase>
{
public:
    static constexpr const char* infoLayout = "/dialogs/tutorial_info/layout.gui";
    static constexpr const char* objectLayout = "/dialogs/tutorial_object/layout.gui";
    static constexpr const char* frameId = "tutorial_frame";
    static constexpr const char* arrowId = "tutorial_arrow";
    static constexpr const char* promptId = "prompt";

    struct EventGotoClosed : Fini::EventTyped<EventGotoClosed>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGui() const { return *guiManager_; }
    // Null when the layout lacks them.
    Gui::Widget* getFrame() const { return frame_; }
    Gui::Image* getArrow() const { return arrow_; }
    Gui::Label* getPrompt() const { return prompt_; }
    bool isJournal() const { return journal_; }
    // One of the pop-up's widgets lies under the point.
    bool isOver(int x, int y) const;

    Fini::Result react(const GameplayEvents::RefreshTutorial& event);
    Fini::Result react(const GameplayEvents::ForceCloseTutorial& event);
    Fini::Result react(const EventGotoClosed& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);

protected:
    TutorialOpenedBase(const char* layout, bool journal);
    ~TutorialOpenedBase() override;

    Gamecore::Tutorial& getTutorial() const { return tutorial_; }
    // Drops the step, running its close script, and forgets the tutorial's
    // object for the main tutorial.
    void finishStep();
    // Leaves for the region's closed state.
    Fini::Result gotoClosed();
    // Empties the tooltip the states beneath the pop-up answered.
    static Fini::Result hideTooltip(const FsmEvents::UpdateCursorTooltip& event);

private:
    void findWidgets();
    void place();

    GameBase& game_;
    Gamecore::Model& model_;
    std::unique_ptr<Gui::GuiManager> guiManager_;
    Gui::Widget* frame_ = nullptr;
    Gui::Image* arrow_ = nullptr;
    Gui::Label* prompt_ = nullptr;
    bool journal_;
    Gamecore::Tutorial& tutorial_;
    // The main tutorial's, which routes the pointer on the pop-up to it.
    Gameplay* gameplay_;
};
}
