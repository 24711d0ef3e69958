#pragma once

#include "fini/ex/abstract_state.h"

class RenderWnd;

namespace FsmStates::LocationStates
{
// The base of the screen-effect states below Render: the active one is
// Render's current screen effect while it lives. An effect that processes
// the location's picture has it drawn into the render window's target first.
class ScreenEffect : public Fini::Ex::AbstractState<ScreenEffect>
{
public:
    ~ScreenEffect() override;

    bool processesPicture() const { return processesPicture_; }

    // The picture was drawn into the render window's target.
    virtual void renderToTexture(RenderWnd& /*window*/) {}
    // Draws the processed picture from the render window.
    virtual void renderFromTexture(RenderWnd& /*window*/) {}

protected:
    explicit ScreenEffect(bool processesPicture);

private:
    bool processesPicture_;
};
}
