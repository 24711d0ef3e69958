#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

#include <memory>

namespace Gamecore
{
class Section;
}
namespace Gui
{
class GuiManager;
}

namespace FsmStates::LocationStates
{
// Region 1 while a requested section's resources load: it gives the section
// the top loading priority, shows the wait layout over the location and keeps
// the player's input from the sections, then asks for the section again.
class WaitSection : public Fini::State<Location, WaitSection, 1>
{
public:
    static constexpr const char* waitLayout = "/hud/wait.gui";

    using Parameters = LocationEvents::GotoSection;

    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    WaitSection();
    ~WaitSection() override;

    static void declare(Fini::StateDesc& desc);

    // Ends the wait once the section's resources have loaded; afterWaiting
    // is false for the look at entry, when no crossfade restarts.
    bool checkForResourcesLoading(bool afterWaiting);

    Gamecore::Section* getSection() const { return section_; }
    Gui::GuiManager* getWaitGui() const { return waitGui_.get(); }
    bool isFinished() const { return finished_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const EventContinue& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::ApplyTransit& event);

private:
    Location& location_;
    Parameters request_;
    Gamecore::Section* section_ = nullptr;
    std::unique_ptr<Gui::GuiManager> waitGui_;
    float elapsed_ = 0.0f;
    bool finished_ = false;
};
}
