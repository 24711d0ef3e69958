/*
 * Declares the state that replaces SurveyClosed in the survey's region. It is no default state, so
 * it is entered by a transition. One opacity value serves both the fade and the test that lets the
 * close button work.
 */
#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/survey.h"

#include "fini/state_impl.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <memory>

namespace Gui
{
class GuiManager;
}

namespace FsmStates
{
// The survey edition's closing screen over everything else. It fades in;
// once it shows fully its "close" button quits the program.
class SurveyOpen : public Fini::State<Survey, SurveyOpen, 0>
{
public:
    static constexpr const char* layout = "/survey/survey.gui";
    static constexpr const char* closeButton = "close";
    // Also sets how long the close button stays dead: a slower fade delays it.
    static constexpr float fadeInSpeed = 1.0f;

    SurveyOpen();
    // Defined in the source file, because deleting the GUI needs the complete GuiManager, which is
    // only declared here.
    ~SurveyOpen() override;

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGui() const { return *gui_; }
    float getOpacity() const { return opacity_.current_.x; }

    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);

private:
    void onClose();

    std::unique_ptr<Gui::GuiManager> gui_;
    ValueChanger<Vector1> opacity_{Vector1(0.0f), Vector1(1.0f), fadeInSpeed};
};
}
