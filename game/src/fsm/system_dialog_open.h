#pragma once

#include "game/src/fsm/dialog_base.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/root.h"

#include "fini/state_impl.h"

#include <memory>

namespace FsmStates
{
// Shows one system dialog above everything else; it takes every input and,
// while it shows, the root updates only this region. Requests that come
// meanwhile wait for it to close and then open in the order they came.
class SystemDialogOpen : public Fini::State<Root, SystemDialogOpen, RootBase::systemDialogRegion>
{
public:
    using Parameters = DialogBase::Parameters;

    // Posted when a button closed the dialog.
    struct EventClose : Fini::EventTyped<EventClose>
    {
    };

    SystemDialogOpen();
    ~SystemDialogOpen() override;

    static void declare(Fini::StateDesc& desc);

    DialogBase& getDialog() const { return *dialog_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::ShowSystemDialog& event);
    Fini::Result react(const EventClose& event);

private:
    RootBase& root_;
    std::unique_ptr<DialogBase> dialog_;
};
}
