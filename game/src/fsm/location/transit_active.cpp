/*
 * Carries one section change from request to end as a chain of posted events. The constructor
 * takes the parameters, sorts both sections into types, and start() picks the opening move for
 * that pair: activate directly, bring an inset in, take one out, or fade out. The reactions to the
 * finished events then post the next moves for the same pair, until EventContinue runs the entry
 * scripts and goes to Inactive. Two things are held on the way, a screen-effect switch and the
 * transiter; each goes out at the dark point of a fade or, failing that, from the destructor.
 */
#include "game/src/fsm/location/transit_active.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/transit_inactive.h"

#include "fini/state_registration.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace FsmStates::LocationStates::TransitStates
{
namespace
{
const Fini::StateRegistration<Active> activeRegistration;

Active::Parameters takeParameters(const Fini::Fsm& fsm)
{
    const Active::Parameters* parameters = fsm.getParameters<Active::Parameters>();
    ORB_CHECK(parameters);
    return parameters ? *parameters : Active::Parameters{};
}

std::optional<std::string> insetBackScene(const Gamecore::Section* section)
{
    return section ? section->getInsetBackScenePath() : std::nullopt;
}
}

std::int32_t Active::getSectionType(const Gamecore::Section* section)
{
    if (!section)
        return NoSection;
    switch (section->getContentMode())
    {
    case Gamecore::Section::CM_Location:
        return MainView;
    case Gamecore::Section::CM_Inset:
        return Inset;
    case Gamecore::Section::CM_FullScreen:
        return FullScreen;
    }
    ORB_NOENTRY();
    return NoSection;
}

Active::Active() : location_(ancestor<Location>()), params_(takeParameters(getFsm()))
{
    // Both types must be set before start(), which branches on them; they stay fixed for the rest
    // of the transit.
    sectionTypeFrom_ = getSectionType(params_.sectionFrom_);
    sectionTypeTo_ = getSectionType(params_.sectionTo_);
    location_.setTransitActive(true);
    start();
}

Active::~Active()
{
    // A switch is still held only if no fade-out of this transit finished, for example from main
    // view to inset. It is posted now so that it isn't lost.
    if (deferredSwitch_)
    {
        ORB_CHECK(needDeferSwitchScreenEffects_);
        postEvent(*deferredSwitch_);
    }
    // A transit without a fade hands the section's state over only now.
    if (params_.transiter_)
    {
        ORB_CHECK(params_.transitSourceState_);
        postEvent(LocationEvents::ApplyTransit(params_.transiter_, params_.transitSourceState_));
    }
    location_.setTransitActive(false);
}

// Lists the same events that have a react() overload in the class; keep the two in step.
void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, EventContinue, FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor, FsmEvents::MouseEvent,
                       LocationEvents::FadeInFinished, LocationEvents::FadeOutFinished, LocationEvents::InsetInFinished,
                       LocationEvents::InsetOutFinished, LocationEvents::SwitchScreenEffect,
                       LocationEvents::GotoSection, LocationEvents::GotoLocation>(desc);
}

std::string Active::className() const
{
    return boost::core::demangle(typeid(*this).name());
}

// Examples by type number: 0 to 1 activates at once, 1 to 2 activates and brings the inset in, 2
// to 1 and 2 to 2 first take the old inset out, and 1 to 3, 3 to 1, 2 to 3, 3 to 2 and 3 to 3 fade
// out.
void Active::start()
{
    if (sectionTypeFrom_ == NoSection || sectionTypeTo_ == NoSection || isPair(MainView, MainView))
    {
        // Two main views of one location have nothing to show between them.
        if (isPair(MainView, MainView))
            ORB_NOENTRY();
        // Activation is posted ahead of EventContinue, because that event runs the entry scripts
        // and leaves this state.
        postEvent(LocationEvents::ActivateSection(params_.sectionTo_));
        postEvent(EventContinue());
    }
    else if (isPair(MainView, Inset))
        postActivateAndInsetIn();
    else if (sectionTypeFrom_ == Inset && sectionTypeTo_ != FullScreen)
        postEvent(LocationEvents::InsetOut());
    else
    {
        // Every pair with a full-screen section crosses a dark screen.
        postEvent(LocationEvents::FadeOut());
        // Lets react(FadeOutFinished) tell the fade asked for here from one that this transit
        // didn't start.
        waitingFadeOut_ = true;
    }
}

void Active::postActivateAndInsetIn()
{
    postEvent(LocationEvents::ActivateSection(params_.sectionTo_));
    postEvent(LocationEvents::InsetIn(insetBackScene(params_.sectionTo_)));
}

// Reads the section from the location, not from params_, so the frame's path and rectangle depend
// on what is current at the time of the call. With no current section no event is posted.
void Active::postCreateInsetFrame()
{
    const Gamecore::Section* section = location_.getCurrentSection();
    ORB_CHECK(section && "section");
    if (!section)
        return;
    const Gamecore::Section::Rect& rect = section->getRect();
    postEvent(
        LocationEvents::CreateInsetFrame(section->getInsetGuiPath(), rect.left, rect.top, rect.right, rect.bottom));
}

void Active::postApplyTransit()
{
    ORB_CHECK(params_.transiter_ && params_.transitSourceState_);
    postEvent(LocationEvents::ApplyTransit(params_.transiter_, params_.transitSourceState_));
    // Clearing both keeps the destructor from posting the same transiter a second time.
    params_.transiter_.reset();
    params_.transitSourceState_ = nullptr;
}

// The script passed with the request runs on each transit that carries one; the section's own
// first-entry script runs once, guarded by the section's flag. Leaving for Inactive comes last.
Fini::Result Active::react(const EventContinue&)
{
    Gamecore::ScriptContext& scripts = location_.getGame().getScriptContext();
    if (params_.enterScript_)
        scripts.executeLuaScriptReference(*params_.enterScript_);
    ORB_CHECK(params_.sectionTo_);
    if (Gamecore::Section* target = params_.sectionTo_; target && !target->isFirstEntryDone())
    {
        // Set before the script runs, so anything the script sets off already sees the first entry
        // as done.
        target->setFirstEntryDone(true);
        if (const std::optional<std::string>& script = target->getOnFirstEnterScript())
            scripts.executeLuaScriptReference(*script);
    }
    return transit<Inactive>();
}

Fini::Result Active::react(const FsmEvents::KeyboardEvent&)
{
    return Fini::Result::handled();
}

Fini::Result Active::react(const FsmEvents::UpdateCursor& event)
{
    event.cursor->reset();
    return Fini::Result::handled();
}

Fini::Result Active::react(const FsmEvents::MouseEvent&)
{
    return Fini::Result::handled();
}

Fini::Result Active::react(const LocationEvents::FadeInFinished&)
{
    if (waitingFadeIn_)
    {
        // Cleared so that a further FadeInFinished can't post EventContinue again. The event stays
        // unhandled in both cases, so others can still react to it.
        waitingFadeIn_ = false;
        postEvent(EventContinue());
    }
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const LocationEvents::FadeOutFinished&)
{
    if (!waitingFadeOut_)
        return Fini::Result::unhandled();
    waitingFadeOut_ = false;
    // Must be false before the held switch is processed below: react(SwitchScreenEffect) would
    // otherwise store it again instead of letting it pass.
    needDeferSwitchScreenEffects_ = false;
    // The new effect is in place while the screen is dark.
    if (deferredSwitch_)
    {
        // Copied first, since reset() destroys the stored event.
        const LocationEvents::SwitchScreenEffect held = *deferredSwitch_;
        deferredSwitch_.reset();
        getFsm().processEvent(held);
    }

    if (isPair(MainView, FullScreen) || isPair(FullScreen, MainView) || isPair(FullScreen, FullScreen))
    {
        postEvent(LocationEvents::ActivateSection(params_.sectionTo_));
        postEvent(LocationEvents::FadeIn());
        waitingFadeIn_ = true;
    }
    else if (isPair(Inset, FullScreen))
    {
        // The InsetOutFinished that follows does nothing for this pair; the end of the fade-in
        // finishes the transit.
        postEvent(LocationEvents::InsetOut());
        postEvent(LocationEvents::ActivateSection(params_.sectionTo_));
        postEvent(LocationEvents::FadeIn());
        waitingFadeIn_ = true;
    }
    else if (isPair(FullScreen, Inset))
    {
        // The location shows the inset already: its frame comes before the fade-in.
        postCreateInsetFrame();
        postEvent(LocationEvents::FadeIn());
        waitingFadeIn_ = true;
        postActivateAndInsetIn();
    }
    else
        ORB_NOENTRY();

    postApplyTransit();
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const LocationEvents::InsetInFinished&)
{
    postEvent(EventContinue());
    return Fini::Result::unhandled();
}

// From inset to main view, this activates the target and ends the transit. From inset to inset,
// the new inset comes in next and InsetInFinished ends it.
Fini::Result Active::react(const LocationEvents::InsetOutFinished&)
{
    if (isPair(Inset, MainView))
    {
        postEvent(LocationEvents::ActivateSection(params_.sectionTo_));
        postEvent(EventContinue());
    }
    else if (isPair(Inset, Inset))
    {
        postActivateAndInsetIn();
        postCreateInsetFrame();
    }
    else if (!isPair(Inset, FullScreen))
        ORB_NOENTRY();
    // Inset to full screen goes on with the fade that took the inset out.
    return Fini::Result::unhandled();
}

// Until the flag drops, a switch is stored and marked handled, so it goes no further. If A and
// then B arrive before the dark point, B replaces A. Afterwards switches pass through unhandled.
Fini::Result Active::react(const LocationEvents::SwitchScreenEffect& event)
{
    if (!needDeferSwitchScreenEffects_)
        return Fini::Result::unhandled();
    // Only the last switch asked for counts.
    deferredSwitch_ = event;
    return Fini::Result::handled();
}

// The request is dropped, not queued: whoever sent it has to ask again after the transit.
Fini::Result Active::react(const LocationEvents::GotoSection&)
{
    ORB_LOG_ERROR("%s: GotoSection attampt blocked during transit!", className().c_str());
    return Fini::Result::handled();
}

Fini::Result Active::react(const LocationEvents::GotoLocation&)
{
    ORB_LOG_ERROR("%s: GotoLocation attempt blocked during transit!", className().c_str());
    return Fini::Result::handled();
}
}
