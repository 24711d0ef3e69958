/*
 * Turns the events of section changes into text lines, so that a test can compare a whole change
 * with a plain list of strings. The state reacts to each event named in declare, picks the
 * matching describe overload, appends the line to one shared list and then calls the hook if one
 * is set. It answers unhandled, so noting an event does not consume it. List and hook are static
 * and outlive a game, so a test has to clear the list before the part it checks and take its hook
 * away afterwards.
 */
#include "game/src/fsm/location/tests/transit_probe.h"

#include "fini/state_registration.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/section.h"

#include <sstream>

namespace TransitTesting
{
namespace
{
// Nothing reads this object; it is here for what its construction does before main runs.
const Fini::StateRegistration<TransitProbe> transitProbeRegistration;

// Null gives "-", so a transit that comes from no section reads "Transit ->workshop".
std::string sectionName(const Gamecore::Section* section)
{
    return section ? section->getName() : "-";
}

// A fade's optional values, nothing when all are empty.
template <class Fade>
std::string fadeValues(const char* name, const Fade& event)
{
    // Each value that is set brings its own leading space, so a fade without values is the bare
    // name and compares equal to "FadeOut".
    std::ostringstream line;
    line << name;
    if (event.duration)
        line << " " << *event.duration;
    if (event.texture)
        line << " " << *event.texture;
    if (event.material)
        line << " " << *event.material;
    return line.str();
}

const char* flag(bool value)
{
    return value ? "true" : "false";
}
}

// A static inside the function is built on the first call, so it can be used whatever the order in
// which other globals are initialized.
std::vector<std::string>& TransitProbe::seen()
{
    static std::vector<std::string> lines;
    return lines;
}

// Empty until a test assigns a function. One that captures a test's locals must be reset before
// they go out of scope.
std::function<void(const std::string&)>& TransitProbe::onSeen()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Compares the first word as a whole: "Transit yard>well" gives "Transit", and "FadeOut" does not
// match "FadeOutFinished". A line without a space is taken whole, since substr accepts npos as its
// length. The lines are copied, so the result survives clearing the list.
std::vector<std::string> TransitProbe::seenOf(const std::set<std::string>& names)
{
    std::vector<std::string> lines;
    for (const std::string& line : seen())
        if (names.contains(line.substr(0, line.find(' '))))
            lines.push_back(line);
    return lines;
}

// An event type added here also needs a describe overload, because react calls one for its type;
// an overload alone records nothing.
void TransitProbe::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<TransitProbe, LocationEvents::Transit, LocationEvents::ActivateSection, LocationEvents::FadeOut,
                       LocationEvents::FadeIn, LocationEvents::FadeOutFinished, LocationEvents::FadeInFinished,
                       LocationEvents::InsetIn, LocationEvents::InsetOut, LocationEvents::InsetInFinished,
                       LocationEvents::InsetOutFinished, LocationEvents::CreateInsetFrame, LocationEvents::ApplyTransit,
                       LocationEvents::SwitchScreenEffect,
                       FsmStates::LocationStates::TransitStates::Active::EventContinue, LocationEvents::GotoSection,
                       LocationEvents::GotoLocation, LocationEvents::StartHobRound,
                       LocationEvents::NotifyHobObjectClicked, LocationEvents::NotifyHobObjectFound,
                       LocationEvents::LockControls, FsmEvents::Callbacks::HobItemFound, HudEvents::UpdateHob>(desc);
}

std::string TransitProbe::describe(const LocationEvents::Transit& event)
{
    return "Transit " + sectionName(event.from) + ">" + sectionName(event.to);
}

std::string TransitProbe::describe(const LocationEvents::ActivateSection& event)
{
    return "ActivateSection " + sectionName(event.section);
}

std::string TransitProbe::describe(const LocationEvents::FadeOut& event)
{
    return fadeValues("FadeOut", event);
}

std::string TransitProbe::describe(const LocationEvents::FadeIn& event)
{
    return fadeValues("FadeIn", event);
}

std::string TransitProbe::describe(const LocationEvents::FadeOutFinished&)
{
    return "FadeOutFinished";
}

std::string TransitProbe::describe(const LocationEvents::FadeInFinished&)
{
    return "FadeInFinished";
}

// Both branches are strings, so a missing path leaves just the name, without a trailing space.
std::string TransitProbe::describe(const LocationEvents::InsetIn& event)
{
    return "InsetIn" + (event.insetBackScenePath ? " " + *event.insetBackScenePath : std::string());
}

std::string TransitProbe::describe(const LocationEvents::InsetOut&)
{
    return "InsetOut";
}

std::string TransitProbe::describe(const LocationEvents::InsetInFinished&)
{
    return "InsetInFinished";
}

std::string TransitProbe::describe(const LocationEvents::InsetOutFinished&)
{
    return "InsetOutFinished";
}

// For the yard's well this reads "CreateInsetFrame /scenes/yard/well_inset.gui 312,184".
std::string TransitProbe::describe(const LocationEvents::CreateInsetFrame& event)
{
    return "CreateInsetFrame " + event.guiPath + " " + std::to_string(event.left) + "," + std::to_string(event.top);
}

std::string TransitProbe::describe(const LocationEvents::ApplyTransit&)
{
    return "ApplyTransit";
}

std::string TransitProbe::describe(const LocationEvents::SwitchScreenEffect& event)
{
    return "SwitchScreenEffect " + std::to_string(event.effectType);
}

std::string TransitProbe::describe(const FsmStates::LocationStates::TransitStates::Active::EventContinue&)
{
    return "EventContinue";
}

// The flags follow in the order noScripts, immediate.
std::string TransitProbe::describe(const LocationEvents::GotoSection& event)
{
    return "GotoSection " + event.section + " " + flag(event.noScripts) + " " + flag(event.immediate);
}

std::string TransitProbe::describe(const LocationEvents::GotoLocation& event)
{
    return "GotoLocation " + event.location + " " + flag(event.crossfade) + " " + flag(event.immediate);
}

std::string TransitProbe::describe(const LocationEvents::StartHobRound& event)
{
    return "StartHobRound " + event.section + " " + event.roundId + " " + std::to_string(event.stage) + " " +
           (event.caller ? event.caller->getName() : "-");
}

std::string TransitProbe::describe(const LocationEvents::NotifyHobObjectClicked&)
{
    return "NotifyHobObjectClicked";
}

std::string TransitProbe::describe(const LocationEvents::NotifyHobObjectFound& event)
{
    return "NotifyHobObjectFound " + event.object.getName();
}

std::string TransitProbe::describe(const LocationEvents::LockControls& event)
{
    // The std::string is needed because two character pointers cannot be added.
    return std::string("LockControls ") + flag(event.lock);
}

std::string TransitProbe::describe(const FsmEvents::Callbacks::HobItemFound& event)
{
    return "HobItemFound " + event.section.value_or("-");
}

std::string TransitProbe::describe(const HudEvents::UpdateHob&)
{
    return "UpdateHob";
}
}
