#pragma once

#include "game/src/fsm/dialog_base.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/location_base.h"
#include "game/src/gamecore/message_box_data.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

#include <memory>

namespace Gamecore
{
class Model;
}

namespace FsmStates
{
// Shows the first message box of the model's queue over the location; the
// HUD takes no input and the item at the cursor hides meanwhile. Closing it
// runs the box's script and opens the next box, if any.
class IngameDialogOpen : public Fini::State<Location, IngameDialogOpen, LocationBase::IngameDialogRegion>
{
public:
    // Posted when a button closed the dialog.
    struct EventClose : Fini::EventTyped<EventClose>
    {
    };

    IngameDialogOpen();
    ~IngameDialogOpen() override;

    static void declare(Fini::StateDesc& desc);

    DialogBase& getDialog() const { return *dialog_; }
    const Gamecore::MessageBoxData& getMessage() const { return message_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const GameEvents::IsIngameDialogOpen& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection& event);
    Fini::Result react(const EventClose& event);

private:
    // Publishes the picture's centre for the items a box hands over.
    void publishPictureCentre() const;

    Gamecore::Model& model_;
    Gamecore::MessageBoxData message_;
    std::unique_ptr<DialogBase> dialog_;
};
}
