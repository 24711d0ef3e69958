/*
 * Holds back a section request until the section's resource group is loaded, then repeats the
 * request. The constructor resolves the section, raises its priority and checks once; if that
 * fails, each Update checks again. Success posts EventContinue, whose reaction calls gotoSection()
 * with the stored name and flags. Looped sounds are held from the constructor to the destructor.
 */
#include "game/src/fsm/location/wait_section.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/location/section_base.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/resource_system.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<WaitSection> waitSectionRegistration;

constexpr const char* className = "FsmStates::LocationStates::WaitSection";

// Copies the whole request, so that its script and immediate flags survive the wait and can be
// repeated unchanged.
LocationEvents::GotoSection takeRequest(const Fini::Fsm& fsm)
{
    const WaitSection::Parameters* parameters = fsm.getParameters<WaitSection::Parameters>();
    ORB_CHECK(parameters);
    return parameters ? *parameters : WaitSection::Parameters("", false, false);
}
}

WaitSection::WaitSection() : location_(ancestor<Location>()), request_(takeRequest(getFsm()))
{
    Gamecore::LocationBase* location = location_.getLocation();
    section_ = location ? location->getSection(request_.section) : nullptr;
    if (!section_)
    {
        ORB_LOG_ERROR("%s: section '%s' not found!", className, request_.section.c_str());
        // A save from before a data update may name a section the location
        // no longer has: the player lands in the main view rather than on a
        // wait that never ends.
        Gamecore::Section* main = location ? location->getMainSection() : nullptr;
        if (main && main->getName() != request_.section)
        {
            ORB_LOG_WARNING("%s: going to the main section '%s' instead", className, main->getName().c_str());
            // The stored name has to change along with section_, because react(EventContinue) asks
            // for the section by request_.section.
            request_.section = main->getName();
            section_ = main;
        }
    }
    // A section found here came from location, so location is not null in this branch.
    if (section_)
    {
        ORB_LOG_NOTICE("Entering WaitSection state: location '%s', section '%s'", location->getName().c_str(),
                       section_->getName().c_str());
        location_.getModel().updateSectionsPriorities(section_->getName());
        ORB_CHECK(section_->getResourceGroup() && "section_->getResourcesGroup()");
        // The check comes first so that no wait layout is loaded when the resources are already
        // there. The main section is waited for without a layout.
        if (!checkForResourcesLoading(false) && section_ != location->getMainSection())
            waitGui_ = loadLayoutAtOnce(waitLayout);
    }
    else
    {
        // Without a section there is no resource group to watch and the check would keep returning
        // false, so the wait is ended here.
        postEvent(EventContinue());
    }
    location_.getGame().setLoopedSoundsHeld(true);
}

// The logged time is the sum of Update steps up to the end of the wait, so a section that was
// ready at entry shows 0.000.
WaitSection::~WaitSection()
{
    if (section_)
        ORB_LOG_NOTICE("Exiting WaitSection state: location '%s', section '%s' - TIME SPENT: %1.3f",
                       section_->getLocation().getName().c_str(), section_->getName().c_str(),
                       static_cast<double>(elapsed_));
    location_.getGame().setLoopedSoundsHeld(false);
    waitGui_.reset();
}

void WaitSection::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<WaitSection, FsmEvents::Update, FsmEvents::Render, EventContinue, FsmEvents::KeyboardEvent,
                       LocationEvents::MouseEvent, LocationEvents::UpdateCursor, LocationEvents::ApplyTransit>(desc);
}

// Returns true once the wait has ended. False covers a group still loading, but also a section
// without a group, which keeps the state waiting.
bool WaitSection::checkForResourcesLoading(bool afterWaiting)
{
    ORB_CHECK(!finished_);
    if (finished_ || !section_)
        return finished_;
    const std::optional<Rs::Group>& group = section_->getResourceGroup();
    if (!group || !Rs::ResourceSystem::instance().areGroupsLoaded(group->mask_))
        return false;
    if (afterWaiting)
    {
        // The render region crossfades from the location as it looks now to the section.
        getFsm().processEvent(LocationEvents::RenderToTexture());
        getFsm().processEvent(LocationEvents::RestartCrossfade());
    }
    postEvent(EventContinue());
    // Stops later Updates from checking again and posting a second EventContinue.
    finished_ = true;
    return true;
}

Fini::Result WaitSection::react(const FsmEvents::Update& event)
{
    if (!finished_)
    {
        elapsed_ += event.dt;
        checkForResourcesLoading(true);
    }
    // The layout keeps animating after the wait has ended, for as long as this state lives.
    if (waitGui_)
        waitGui_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result WaitSection::react(const FsmEvents::Render&)
{
    // There is no layout when the resources were ready at entry or the main section is awaited,
    // and its scene may have no camera; nothing is drawn then.
    if (waitGui_)
        if (SceneCamera* camera = waitGui_->getScene().getCamera())
            camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result WaitSection::react(const EventContinue&)
{
    return location_.gotoSection(request_.section, *this, request_.noScripts, request_.immediate);
}

Fini::Result WaitSection::react(const FsmEvents::KeyboardEvent&)
{
    return Fini::Result::handled();
}

Fini::Result WaitSection::react(const LocationEvents::MouseEvent&)
{
    return Fini::Result::handled();
}

Fini::Result WaitSection::react(const LocationEvents::UpdateCursor&)
{
    return Fini::Result::handled();
}

// Passes this state along, so that the shared section code applies the transit on its behalf.
Fini::Result WaitSection::react(const LocationEvents::ApplyTransit& event)
{
    return SectionBase::applyTransit(event, *this);
}
}
