#include "fsm/location/inset_frame.h"

#include "fsm/layout_loading.h"
#include "fsm/location/inset_no_frame.h"

#include "engine/gui/gui_manager.h"
#include "engine/gui/widget.h"
#include "engine/scene2d.h"
#include "engine/scene_camera.h"
#include "fini/state_registration.h"
#include "logger/logger.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<InsetFrame> insetFrameRegistration;

LocationEvents::CreateInsetFrame takeFrame(const Fini::Fsm& fsm)
{
    const InsetFrame::Parameters* parameters = fsm.getParameters<InsetFrame::Parameters>();
    ORB_CHECK(parameters);
    return parameters ? *parameters : InsetFrame::Parameters("", 0, 0, 1024, 768);
}
}

InsetFrame::InsetFrame() : frame_(takeFrame(getFsm()))
{
    loadFrame(frame_);
}

InsetFrame::~InsetFrame() = default;

void InsetFrame::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<InsetFrame, LocationEvents::CreateInsetFrame, LocationEvents::SetInsetInputEnabled,
                       LocationEvents::DestroyInsetFrame, LocationEvents::RenderInsetFrame, FsmEvents::Update,
                       FsmEvents::MouseEvent>(desc);
}

void InsetFrame::loadFrame(const Parameters& frame)
{
    frame_ = frame;
    gui_.reset();
    if (frame_.guiPath.empty())
        return;
    gui_ = loadLayoutAtOnce(frame_.guiPath);
    // The mask only shapes the inset (the render region draws it into the
    // stencil); the frame must not show it.
    if (Gui::Widget* mask = gui_->getRootWidget().findWidget(CrcString(stencilWidget), true))
        mask->setVisible(false);
}

bool InsetFrame::isInside(int x, int y) const
{
    return x >= frame_.left && x < frame_.right && y >= frame_.top && y < frame_.bottom;
}

Fini::Result InsetFrame::react(const LocationEvents::CreateInsetFrame& event)
{
    loadFrame(event);
    return Fini::Result::handled();
}

Fini::Result InsetFrame::react(const LocationEvents::SetInsetInputEnabled& event)
{
    inputEnabled_ = event.enabled;
    return Fini::Result::handled();
}

Fini::Result InsetFrame::react(const LocationEvents::DestroyInsetFrame&)
{
    return transit<InsetNoFrame>();
}

Fini::Result InsetFrame::react(const LocationEvents::RenderInsetFrame&)
{
    if (gui_)
        if (SceneCamera* camera = gui_->getScene().getCamera())
            camera->render(1.0f);
    return Fini::Result::handled();
}

Fini::Result InsetFrame::react(const FsmEvents::Update& event)
{
    if (gui_)
        gui_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result InsetFrame::react(const FsmEvents::MouseEvent& event)
{
    if (!inputEnabled_ || event.kind != FsmEvents::MouseEvent::LeftPress || isInside(event.x, event.y))
        return Fini::Result::unhandled();
    postEvent(LocationEvents::ExitCurrentSection());
    return Fini::Result::handled();
}
}
