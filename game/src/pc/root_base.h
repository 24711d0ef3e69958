#pragma once

#include "engine/input_handler.h"
#include "fini/ex/state_impl.h"
#include "frame_processor.h"
#include "fsm_events.h"

namespace FsmStates
{
// The top state of the game: it owns the render system and its window for
// as long as the game runs, runs the frame step, and turns the window's
// close request into the quit request of the machine.
class RootBase : public Fini::Ex::TopState<RootBase>, public InputHandler, public FrameProcessor
{
public:
    // An event nothing reacts to: sending it lets the posted events run.
    struct EventDummy : Fini::EventTyped<EventDummy>
    {
    };

    RootBase();
    ~RootBase() override;

    static void declare(Fini::StateDesc& desc);

    void processFrame(float dt) override;

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::Quit& event);

    void onCloseRequest(RenderWnd& window) override;

private:
    void connectLoggers();

    bool processingUpdate_ = false;
    bool processingRender_ = false;
};
}
