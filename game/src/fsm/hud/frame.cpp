/*
 * Slides one HUD widget in and out and plays animation sets in a scene of its own. The show-all
 * and hide-all events start the slide and are returned unhandled, so other states can still react
 * to them. Each PlayTopmostAnimset adds an object and its animation to the scene, which update
 * steps and Render draws. The list of running animations ties this together: entries leave it when
 * they end, and the destructor deletes the rest.
 */
#include "game/src/fsm/hud/frame.h"

#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/fx/anim.h"
#include "game/src/gamecore/reversible_widget_movement_damped.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <vector>

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Frame> frameRegistration;
}

Frame::Frame() : topmostScene_(std::make_unique<Scene2d>("", 1024, 768)) {}

Frame::~Frame()
{
    // Animations that ended have already left the list through onAnimEnded, so only unfinished
    // ones remain. This body runs before the members are destroyed, so the scene holding their
    // objects still exists here.
    for (Fx::Anim* anim : playing_)
        delete anim;
}

void Frame::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Frame, HudEvents::ShowAllOpenSections, HudEvents::HideAllOpenSections,
                       HudEvents::PlayTopmostAnimset, HudEvents::Render>(desc);
}

std::unique_ptr<Gamecore::ReversibleAnimation> Frame::initGuiImpl()
{
    frameWidget_ = findWidget(frameWidgetName);
    if (!frameWidget_)
        ORB_LOG_ERROR("%s: can't find widget '%s'", className().c_str(), frameWidgetName);
    const FsmConfigValues::Hud& config = Fini::requireAncestor<HudBase>(*this).getRoot().getConfig().hud_;
    // The offset leads from the visible place to the hidden one: visible 0 and hidden -100 would
    // give a slide of -100 in y.
    const Vector3 slide(0.0f, config.frameY.hidden - config.frameY.visible, 0.0f);
    return std::make_unique<Gamecore::ReversibleWidgetMovementDamped>(slide, frameWidget_, config.frame.stiffness,
                                                                      config.frame.damping, config.frame.mass,
                                                                      config.frame.eps, config.frame.timeMul, true);
}

void Frame::update(float dt)
{
    // Also drops the objects whose animation set has finished.
    topmostScene_->update(dt);
}

Fini::Result Frame::react(const HudEvents::ShowAllOpenSections& event)
{
    animate(true, event.immediate);
    return Fini::Result::unhandled();
}

Fini::Result Frame::react(const HudEvents::HideAllOpenSections& event)
{
    animate(false, event.immediate);
    return Fini::Result::unhandled();
}

Fini::Result Frame::react(const HudEvents::PlayTopmostAnimset& event)
{
    auto* object = new SceneObject2d(*topmostScene_, CrcString(event.animset));
    topmostScene_->getWorld().attachChild(*object);
    object->setPosition(Vector3(event.x, event.y, 0.0f));
    // Deletes itself when the set ends and flags the object, which the
    // scene's next update removes.
    auto* anim = new Fx::Anim(*object, event.animset);
    // Without this registration the list would keep a pointer to an animation that has deleted
    // itself.
    anim->getListeners().add(*this);
    playing_.push_back(anim);
    return Fini::Result::handled();
}

void Frame::onAnimEnded(Fx::Anim& anim)
{
    // Drops the pointer only; deleting here as well would free the animation twice.
    std::erase(playing_, &anim);
}

Fini::Result Frame::react(const HudEvents::Render&)
{
    if (SceneCamera* camera = topmostScene_->getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}
}
