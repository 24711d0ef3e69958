#pragma once

#include "fsm/fsm_events.h"
#include "fsm/location/location_events.h"
#include "spec/location/location.h"

#include "fini/state_impl.h"

#include <memory>

namespace Gui
{
class GuiManager;
}

namespace FsmStates::LocationStates
{
// The frame around an inset section: its layout, drawn when the render
// region asks. A click outside the inset, once the inset takes input, leaves
// it for the main section.
class InsetFrame : public Fini::State<Location, InsetFrame, 2>
{
public:
    using Parameters = LocationEvents::CreateInsetFrame;
    static constexpr const char* stencilWidget = "inset_stencil";

    InsetFrame();
    ~InsetFrame() override;

    static void declare(Fini::StateDesc& desc);

    const Parameters& getFrame() const { return frame_; }
    bool isInputEnabled() const { return inputEnabled_; }
    Gui::GuiManager* getGui() const { return gui_.get(); }

    Fini::Result react(const LocationEvents::CreateInsetFrame& event);
    Fini::Result react(const LocationEvents::SetInsetInputEnabled& event);
    Fini::Result react(const LocationEvents::DestroyInsetFrame& event);
    Fini::Result react(const LocationEvents::RenderInsetFrame& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);

private:
    void loadFrame(const Parameters& frame);
    bool isInside(int x, int y) const;

    Parameters frame_;
    std::unique_ptr<Gui::GuiManager> gui_;
    bool inputEnabled_ = false;
};
}
