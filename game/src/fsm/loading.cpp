/*
 * Runs the loading screen from its layout to the entry into the location. Each update counts down
 * the minimum show time and, once that is over, polls the model and the resource system; when both
 * are satisfied the state posts EventContinue to itself, and that reaction hands the location's
 * name to the next state. The constructor marks the game as loading and holds its looped sounds,
 * and the destructor undoes both on either way out. If the model's loading fails, the screen stays
 * up and never continues by itself.
 */
#include "game/src/fsm/loading.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/not_inited.h"
#include "game/src/spec/location/location.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/resource_system.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Loading> loadingRegistration;
}

Loading::Loading() : game_(ancestor<Game>())
{
    const Gamecore::Model& model = game_.getModel();
    gui_ = loadLayoutAtOnce(model.getLoadingGui(model.getCurrentLocationName()).value_or(defaultLayout));
    // Laid out before its first frame: a message shown over the loading
    // screen keeps its updates from it.
    gui_->update(0.0f);
    game_.setLoopedSoundsHeld(true);
    game_.setLoading(true);
}

Loading::~Loading()
{
    if (Timer* timer = Timer::frameTimer())
        timer->reset();
    game_.setLoading(false);
    // Posted on a reset as well as on a normal finish. The loading flag is already down, so
    // whoever handles it sees a game that is no longer loading.
    postEvent(GameEvents::LoadingFinished());
    game_.setLoopedSoundsHeld(false);
    gui_.reset();
}

void Loading::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Loading, FsmEvents::Update, FsmEvents::UpdateCursor, FsmEvents::Render, EventContinue,
                       GameEvents::GameResetChain_0_ShutdownGameplay>(desc);
}

// True means there is nothing left to wait for, not that all went well: a failed load and an
// unknown location give it too. The caller has to rule out failure itself, as the Update reaction
// does.
bool Loading::checkForAllResourcesLoaded()
{
    Rs::ResourceSystem& resources = Rs::ResourceSystem::instance();
    if (resources.hasUrgentWork())
        return false;
    Gamecore::Model& model = game_.getModel();
    if (model.isLoadingFailed())
        return true;
    // Damage anywhere in the saved game is found before play.
    if (model.isReadingSavedArchives())
        return false;
    const Gamecore::LocationBase* location = model.findLocation(model.getCurrentLocationName());
    // A saved name the game no longer has: nothing will load; the location
    // state gives the game up.
    if (!location)
        return true;
    if (!location->isLoaded())
        return false;
    if (!sectionPrioritiesUpdated_)
    {
        // Changed priorities can alter what counts as urgent, so this call answers false and the
        // next update starts again from the urgent-work test.
        model.updateSectionsPriorities();
        sectionPrioritiesUpdated_ = true;
        return false;
    }
    const Gamecore::Section* mainSection = location->getMainSection();
    const bool hasGroup = mainSection && mainSection->getResourceGroup();
    ORB_CHECK(hasGroup && "mainSection.getResourcesGroup()");
    return hasGroup && resources.areGroupsLoaded(mainSection->getResourceGroup()->mask_);
}

Fini::Result Loading::react(const FsmEvents::Update& event)
{
    gui_->update(event.dt);
    remainingTime_ -= event.dt;
    // The time must fall below zero, not just reach it: with steps of 0.5 the sixth update leaves
    // exactly 0 and the seventh is the first to poll.
    if (remainingTime_ < 0.0f && checkForAllResourcesLoaded() && !game_.getModel().isLoadingFailed())
        postEvent(EventContinue());
    return Fini::Result::unhandled();
}

Fini::Result Loading::react(const FsmEvents::UpdateCursor& event)
{
    event.cursor->reset();
    return Fini::Result::handled();
}

Fini::Result Loading::react(const FsmEvents::Render&)
{
    if (SceneCamera* camera = gui_->getScene().getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result Loading::react(const EventContinue&)
{
    Gamecore::Model& model = game_.getModel();
    const Gamecore::LocationBase* location = model.findLocation(model.getCurrentLocationName());
    ORB_CHECK(location);
    // Parameters go to the Fsm before the transit, because the new state picks them up from there
    // while it is constructed.
    getFsm().setParameters(LocationBase::Parameters{model.getCurrentLocationName(), false});
    return transit<Location>();
}

Fini::Result Loading::react(const GameEvents::GameResetChain_0_ShutdownGameplay& event)
{
    // The chain's last step is NotInited's: region 0 must go there before
    // the new model is built, as it does from gameplay.
    getFsm().setParameters(event);
    return transit<GameStates::NotInited>();
}
}
