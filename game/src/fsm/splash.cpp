/*
 * Shows one splash per state instance and walks the list by entering the same state again with the
 * next index, until the game state follows. Finished animations, a key press, a left mouse release
 * and a splash with nothing to animate all post EventContinue, and its reaction alone chooses the
 * next state. The constructor loads scene and sound, and the destructor lets them go.
 */
#include "game/src/fsm/splash.h"

#include "game/src/helpers/scene_loader.h"
#include "game/src/spec/game.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/thread_groups_scope.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>

#include <physfs.h>

#include <typeinfo>

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Splash> splashRegistration;
constexpr float soundCutFadeSeconds = 0.1f;
}

Splash::Splash() : root_(ancestor<Root>()), system_(ancestor<System>())
{
    const Parameters* parameters = getFsm().getParameters<Parameters>();
    index_ = parameters ? parameters->index : 0;
    // Also true at index 0 when the list is empty. A constructor has no Result to return, so it
    // leaves by posting an event.
    if (index_ >= system_.getSplashCount())
    {
        postEvent(EventContinue());
        return;
    }
    show(system_.getSplashName(index_));
    // With no animated nodes, onAnimationFinished would never count down to zero and the splash
    // would wait for input. A failed load ends here too, since show sets the count to zero.
    if (animatedNodes_ == 0 || root_.getConfig().edition_ == Edition::Screensaver)
        postEvent(EventContinue());
}

Splash::~Splash()
{
    // The scene must go before the unload below, while its resources are still loaded.
    scene_.reset();
    SoundThread& effects = root_.getSoundFxThread();
    // The sound may have ended already, so it is looked up first; one still playing fades out over
    // 0.1 seconds.
    if (sound_ && effects.hasSound(sound_))
        effects.stopSound(sound_, soundCutFadeSeconds);
    if (isLast())
        system_.unloadSplashResources();
}

void Splash::show(const std::string& name)
{
    // What the splash loads joins the splash group and goes with it.
    const Rs::ThreadGroupsScope scope(system_.getSplashGroupMask());
    const std::string scenePath = "splashes/" + name + "/splash.scn";
    try
    {
        scene_ = Helpers::createSceneFromXml(scenePath, "scene_splash", root_.getRenderWnd(), this, &animatedNodes_);
    }
    catch (const TiXmlExt::Exception& error)
    {
        // The loader has said what is wrong with the file; the splash is skipped.
        ORB_LOG_ERROR("FsmStates::Splash: splash \"%s\" not shown (%s caught)", name.c_str(),
                      boost::core::demangle(typeid(error).name()).c_str());
        scene_.reset();
        // Clears whatever count the loader may have written before it threw.
        animatedNodes_ = 0;
    }
    const std::string soundPath = "sound/sfx/splashes/" + name + ".ogg";
    if (PHYSFS_exists(soundPath.c_str()))
        sound_ = root_.getSoundFxThread().playSound(soundPath.c_str(), false, 0.0f);
}

void Splash::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Splash, FsmEvents::Update, FsmEvents::Render, FsmEvents::KeyboardEvent, FsmEvents::MouseEvent,
                       FsmEvents::UpdateCursor, EventContinue>(desc);
}

void Splash::onAnimationFinished(AnimationSetInst<SceneNode>&, SceneNode&)
{
    // With two animated nodes the first call leaves 1 and the second reaches 0 and posts. The test
    // for a positive count keeps further calls from posting again.
    if (animatedNodes_ > 0 && --animatedNodes_ == 0)
        postEvent(EventContinue());
}

Fini::Result Splash::react(const FsmEvents::Update& event)
{
    // While paused the scene gets no time, so the animations, and the advance they trigger, wait;
    // rendering goes on.
    const bool paused = root_.getConfig().autoPauseEnabled_ && !root_.isActive();
    if (scene_ && !paused)
        scene_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result Splash::react(const FsmEvents::Render&)
{
    if (scene_)
        if (SceneCamera* camera = scene_->getCamera())
            camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result Splash::react(const FsmEvents::KeyboardEvent& event)
{
    if (event.kind == FsmEvents::KeyboardEvent::KeyDown)
        postEvent(EventContinue());
    return Fini::Result::handled();
}

Fini::Result Splash::react(const FsmEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
        postEvent(EventContinue());
    return Fini::Result::handled();
}

Fini::Result Splash::react(const FsmEvents::UpdateCursor& event)
{
    // No cursor while the splashes show.
    event.cursor->reset();
    return Fini::Result::handled();
}

Fini::Result Splash::react(const EventContinue&)
{
    const unsigned next = index_ + 1;
    if (next < system_.getSplashCount())
    {
        // Set before the transition, because the next Splash reads its index in its constructor.
        // With three splashes, index 1 leads to 2, while index 2 gives 3 and goes to Game.
        getFsm().setParameters(Parameters{next});
        return transit<Splash>();
    }
    return transit<Game>();
}
}
