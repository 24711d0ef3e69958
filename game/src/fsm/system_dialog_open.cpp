/*
 * Runs one system dialog from the parameters left with the machine. Events are forwarded to the
 * dialog, and its wish to close comes back as a posted event that starts the transition to the
 * closed state. The root's active flag is set on entry and cleared on exit.
 */
#include "game/src/fsm/system_dialog_open.h"

#include "game/src/fsm/system_dialog_closed.h"

#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<SystemDialogOpen> systemDialogOpenRegistration;

// Closing goes through an event rather than a direct transition, so the dialog is not destroyed
// inside its own call.
class SystemDialog final : public DialogBase
{
public:
    SystemDialog(const Parameters& parameters, SystemDialogOpen& owner) : DialogBase(parameters, owner), owner_(owner)
    {
    }

private:
    void onResult(EDialogResult) override {}
    void requestClose() override { owner_.postEvent(SystemDialogOpen::EventClose()); }

    SystemDialogOpen& owner_;
};

// Missing parameters are reported and replaced by defaults. These are static because the caller
// receives a reference.
const SystemDialogOpen::Parameters& parametersOf(const Fini::Fsm& fsm)
{
    static const SystemDialogOpen::Parameters none;
    const SystemDialogOpen::Parameters* parameters = fsm.getParameters<SystemDialogOpen::Parameters>();
    ORB_CHECK(parameters);
    return parameters ? *parameters : none;
}
}

SystemDialogOpen::SystemDialogOpen()
    : root_(ancestor<Root>()), dialog_(std::make_unique<SystemDialog>(parametersOf(getFsm()), *this))
{
    root_.setSystemDialogActive(true);
    postEvent(FsmEvents::Callbacks::PopupDialogOpened(FsmEvents::Callbacks::PopupDialogOpened::SystemDialog,
                                                      dialog_->getName()));
}

SystemDialogOpen::~SystemDialogOpen()
{
    // Undoes the constructor's call; a flag left set would keep the root from updating its other
    // regions.
    root_.setSystemDialogActive(false);
    // Destroyed here by hand, while this state's other members, to which the dialog refers through
    // its owner, still exist.
    dialog_.reset();
}

void SystemDialogOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SystemDialogOpen, FsmEvents::Update, FsmEvents::Render, FsmEvents::UpdateCursor,
                       FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, FsmEvents::ShowSystemDialog, EventClose>(desc);
}

Fini::Result SystemDialogOpen::react(const FsmEvents::Update& event)
{
    dialog_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result SystemDialogOpen::react(const FsmEvents::Render&)
{
    dialog_->render();
    return Fini::Result::unhandled();
}

Fini::Result SystemDialogOpen::react(const FsmEvents::UpdateCursor& event)
{
    *event.cursor = CrcString("idle");
    return Fini::Result::handled();
}

Fini::Result SystemDialogOpen::react(const FsmEvents::MouseEvent& event)
{
    // Consumed whether or not the dialog had a use for it, so a click beside its buttons reaches
    // nothing below.
    dialog_->onMouseEvent(event);
    return Fini::Result::handled();
}

Fini::Result SystemDialogOpen::react(const FsmEvents::KeyboardEvent& event)
{
    dialog_->onKeyboardEvent(event);
    return Fini::Result::handled();
}

// With A showing, requests B and C are both held. After A closes, the closed state opens B, and C
// arrives while B shows and is held again.
Fini::Result SystemDialogOpen::react(const FsmEvents::ShowSystemDialog& event)
{
    // Posted again when this dialog has gone, so that the closed state opens it next.
    postEventOnExit(event);
    return Fini::Result::handled();
}

Fini::Result SystemDialogOpen::react(const EventClose&)
{
    return transit<SystemDialogClosed>();
}
}
