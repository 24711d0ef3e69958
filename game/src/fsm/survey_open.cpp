/*
 * Runs the survey screen on a GUI built while the state is constructed. Each update raises the
 * opacity and copies it to the root widget, and the close button posts Quit once the opacity is
 * full. Input and cursor events are consumed here, while Render and Update stay unhandled for
 * other states.
 */
#include "game/src/fsm/survey_open.h"

#include "game/src/fsm/layout_loading.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/state_registration.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<SurveyOpen> surveyOpenRegistration;
}

SurveyOpen::SurveyOpen() : gui_(loadLayoutAtOnce(layout))
{
    auto close = [this] { onClose(); };
    gui_->addWidgetEventCallback(CrcString(closeButton), *new Gui::WidgetClickReaction<decltype(close)>(close), true);
    // The opacity starts at 0, so a frame drawn before the first update does not flash the full
    // layout.
    gui_->getRootWidget().setAlpha(getOpacity());
}

SurveyOpen::~SurveyOpen() = default;

void SurveyOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SurveyOpen, FsmEvents::KeyboardEvent, FsmEvents::MouseEvent, FsmEvents::Render,
                       FsmEvents::Update, FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip>(desc);
}

// A click during the fade is dropped, not remembered. The exact comparison needs the opacity to
// land on its target of 1.
void SurveyOpen::onClose()
{
    // Not before the screen shows fully.
    if (getOpacity() == 1.0f)
        postEvent(FsmEvents::Quit());
}

Fini::Result SurveyOpen::react(const FsmEvents::KeyboardEvent& event)
{
    gui_->onKeyEvent(event.kind, event.key);
    return Fini::Result::handled();
}

Fini::Result SurveyOpen::react(const FsmEvents::MouseEvent& event)
{
    gui_->onMouseEvent(event.kind, event.x, event.y, 0);
    return Fini::Result::handled();
}

Fini::Result SurveyOpen::react(const FsmEvents::Render&)
{
    if (SceneCamera* camera = gui_->getScene().getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result SurveyOpen::react(const FsmEvents::Update& event)
{
    // Advanced before the alpha is set, so the widgets get this step's opacity.
    opacity_.update(event.dt);
    gui_->getRootWidget().setAlpha(getOpacity());
    gui_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result SurveyOpen::react(const FsmEvents::UpdateCursor& event)
{
    *event.cursor = CrcString("idle");
    return Fini::Result::handled();
}

Fini::Result SurveyOpen::react(const FsmEvents::UpdateCursorTooltip& event)
{
    // Emptied as well as consumed, so no earlier tooltip stays over the screen.
    event.tooltip->reset();
    return Fini::Result::handled();
}
}
