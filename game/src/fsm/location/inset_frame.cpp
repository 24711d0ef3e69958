/*
 * Draws the widgets around an inset section and decides when the player leaves it. The constructor
 * loads the layout and places it at the inset's corner. Mouse events go to the widgets first, and
 * what they leave over is tested against the section's picture. The close button and a click
 * outside end in the same request, ExitCurrentSection. The frame itself stays until
 * DestroyInsetFrame arrives.
 */
#include "game/src/fsm/location/inset_frame.h"

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/location/inset_no_frame.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_picking.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/tutorial.h"
#include "engine/internals/logger/logger.h"

#include <limits>

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<InsetFrame> insetFrameRegistration;

InsetFrame::Parameters takeInsetFrameParameters(const Fini::Fsm& fsm)
{
    // Missing parameters fall back to an empty layout path and a rectangle of zeros.
    const InsetFrame::Parameters* parameters = fsm.getParameters<InsetFrame::Parameters>();
    ORB_CHECK(parameters);
    return parameters ? *parameters : InsetFrame::Parameters();
}
}

InsetFrame::InsetFrame()
    : gameplay_(ancestor<Gameplay>()), location_(ancestor<Location>()), model_(location_.getModel())
{
    const Parameters parameters = takeInsetFrameParameters(getFsm());
    left_ = parameters.left;
    top_ = parameters.top;
    right_ = parameters.right;
    bottom_ = parameters.bottom;
    gui_ = loadLayoutAtOnce(parameters.layoutPath, guiName);
    // The callback holds this state's pointer; the GUI it is registered with is owned by the
    // state.
    auto close = [this] { onCloseClicked(); };
    gui_->addWidgetEventCallback(CrcString(closeButton), *new Gui::WidgetClickReaction<decltype(close)>(close), true);
    gui_->getRootWidget().setPosition(left_, top_);
}

InsetFrame::~InsetFrame() = default;

void InsetFrame::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<InsetFrame, FsmEvents::Update, FsmEvents::Render, FsmEvents::MouseEvent,
                       FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip,
                       LocationEvents::DestroyInsetFrame, LocationEvents::SetInsetInputEnabled,
                       LocationEvents::RenderInsetFrame>(desc);
}

bool InsetFrame::isOutside(int x, int y) const
{
    const Gamecore::Section* section = location_.getCurrentSection();
    // Without a view there is nothing to hit, and answering false keeps a click from leaving the
    // inset.
    if (!section || !section->isViewInited())
        return false;
    // Left of or above the inset the differences wrap to huge distances: outside.
    const Vector3 origin(float(unsigned(x - left_)), float(unsigned(y - top_)), -100.0f);
    // The ray starts in front of the picture at z -100 and runs along z; hitting no node means
    // outside. With left_ at 200, a point at x 150 gives -50, which wraps to about 4.29 billion,
    // far beyond the picture.
    return !ScenePicking::pickNearestNode(origin, Vector3(0.0f, 0.0f, 1.0f), section->getScene()->getWorld(),
                                          std::numeric_limits<float>::max(), false, false);
}

bool InsetFrame::isTutorialActive() const
{
    return model_.getTutorial().getActive().has_value();
}

bool InsetFrame::isInputAllowed() const
{
    // The query comes last, so it is made only when the two simpler tests pass. An open in-game
    // dialog answers that query itself, to keep the section from being left.
    return inputEnabled_ && !isTutorialActive() && gameplay_.queryExitCurrentSection();
}

void InsetFrame::renderWidgets() const
{
    if (SceneCamera* camera = gui_->getScene().getCamera())
        camera->render(1.0f);
}

void InsetFrame::onCloseClicked()
{
    postEvent(LocationEvents::ExitCurrentSection());
}

Fini::Result InsetFrame::react(const FsmEvents::Update& event)
{
    gui_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result InsetFrame::react(const FsmEvents::Render&)
{
    renderWidgets();
    return Fini::Result::unhandled();
}

Fini::Result InsetFrame::react(const FsmEvents::MouseEvent& event)
{
    if (!isInputAllowed())
        return Fini::Result::unhandled();
    // The widgets come before the outside test, so a press they take, such as one on the close
    // button, does not count as a press outside.
    if (gui_->onMouseEvent(event.kind, event.x, event.y, 0))
        return Fini::Result::handled();
    if (event.kind == FsmEvents::MouseEvent::LeftPress)
    {
        // The states below still see the press; only its release decides.
        if (isOutside(event.x, event.y))
            pressedOutside_ = true;
        return Fini::Result::unhandled();
    }
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        // Both halves of the click must lie outside: a press outside with a release on the picture
        // does not leave.
        const bool leaves = pressedOutside_ && isOutside(event.x, event.y);
        // Cleared whatever the outcome, so the next release needs a new press outside.
        pressedOutside_ = false;
        if (!leaves)
            return Fini::Result::unhandled();
        onCloseClicked();
        return Fini::Result::handled();
    }
    return Fini::Result::unhandled();
}

Fini::Result InsetFrame::react(const FsmEvents::KeyboardEvent& event)
{
    // Unlike the mouse, keys do not depend on whether the section may be left now.
    if (!inputEnabled_ || isTutorialActive())
        return Fini::Result::unhandled();
    return gui_->onKeyEvent(event.kind, event.key) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result InsetFrame::react(const FsmEvents::UpdateCursor& event)
{
    // Over the picture the cursor is left to the other states; only outside it is set here.
    if (!isInputAllowed() || !isOutside(event.x, event.y))
        return Fini::Result::unhandled();
    *event.cursor = CrcString("idle");
    return Fini::Result::handled();
}

Fini::Result InsetFrame::react(const FsmEvents::UpdateCursorTooltip& event)
{
    // Only a point on one of the frame's widgets claims the tooltip; elsewhere the event passes on
    // unhandled.
    if (!inputEnabled_ || isTutorialActive() || !gui_->getRootWidget().pickWidget(event.x, event.y, false))
        return Fini::Result::unhandled();
    event.tooltip->reset();
    *event.text = tooltipOwner;
    return Fini::Result::handled();
}

Fini::Result InsetFrame::react(const LocationEvents::DestroyInsetFrame&)
{
    return transit<InsetNoFrame>();
}

Fini::Result InsetFrame::react(const LocationEvents::SetInsetInputEnabled& event)
{
    // The flag starts as false, so mouse, keyboard, cursor and tooltip events pass the frame by
    // until this event enables it.
    inputEnabled_ = event.enabled;
    return Fini::Result::handled();
}

Fini::Result InsetFrame::react(const LocationEvents::RenderInsetFrame&)
{
    // Draws the same widgets as Render does, but on request.
    renderWidgets();
    return Fini::Result::unhandled();
}
}
