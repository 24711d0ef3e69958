#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class FsmTransiter;
namespace Gamecore
{
class Section;
}

namespace FsmStates::LocationStates::TransitStates
{
// A section change under way. It fades the screen out and in, brings insets
// in and out, activates the new section, runs its entry scripts and hands the
// transiter back to the state that asked. Meanwhile input is swallowed,
// section and location changes are refused and screen-effect switches wait
// until the screen is dark or the transit is over. It waits for the finished
// events without a time-out: a state that does not answer is at fault.
class Active : public Fini::State<Location, Active, 3>
{
public:
    struct Parameters
    {
        // None when the location enters its first section.
        Gamecore::Section* sectionFrom_ = nullptr;
        Gamecore::Section* sectionTo_ = nullptr;
        // Empty when the request left the section's scripts out.
        std::optional<std::string> enterScript_;
        std::shared_ptr<FsmTransiter> transiter_;
        // The state that asked; it performs the transiter.
        Fini::StateBase* transitSourceState_ = nullptr;
    };

    // Moves the transit to its last step.
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    // 0 no section, 1 the main view, 2 an inset, 3 full screen.
    enum SectionType : std::int32_t
    {
        NoSection = 0,
        MainView = 1,
        Inset = 2,
        FullScreen = 3,
    };
    static std::int32_t getSectionType(const Gamecore::Section* section);

    Active();
    ~Active() override;

    static void declare(Fini::StateDesc& desc);

    bool isDeferringScreenEffects() const { return needDeferSwitchScreenEffects_; }

    Fini::Result react(const EventContinue& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::FadeInFinished& event);
    Fini::Result react(const LocationEvents::FadeOutFinished& event);
    Fini::Result react(const LocationEvents::InsetInFinished& event);
    Fini::Result react(const LocationEvents::InsetOutFinished& event);
    Fini::Result react(const LocationEvents::SwitchScreenEffect& event);
    Fini::Result react(const LocationEvents::GotoSection& event);
    Fini::Result react(const LocationEvents::GotoLocation& event);

private:
    bool isPair(std::int32_t from, std::int32_t to) const { return sectionTypeFrom_ == from && sectionTypeTo_ == to; }
    void start();
    void postActivateAndInsetIn();
    // Asks for the frame of the inset the location now shows.
    void postCreateInsetFrame();
    void postApplyTransit();
    std::string className() const;

    Location& location_;
    Parameters params_;
    std::int32_t sectionTypeFrom_ = NoSection;
    std::int32_t sectionTypeTo_ = NoSection;
    bool needDeferSwitchScreenEffects_ = true;
    std::optional<LocationEvents::SwitchScreenEffect> deferredSwitch_;
    bool waitingFadeOut_ = false;
    bool waitingFadeIn_ = false;
};
}
