/*
 * Runs the HUD's hint bottle: its charge display, hover effects, refusal messages, and the hint
 * effects that fly in their own scene. Events and mouse calls change the state, and update steps
 * the animations, then the flights, then the transit arrow. Each flight moves from start to
 * target, tells its listeners of its arrival and removal, and is erased only after the pass over
 * the list. A transit hint is such a flight with this state as its listener; its arrival shows an
 * arrow that grows, holds and shrinks. A change of location or section drops them all.
 */
#include "game/src/spec/hud/hints.h"

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/hud/hints_closed.h"
#include "game/src/fsm/hud/hints_open.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fx/particles_start_stop.h"
#include "game/src/spec/hud/fly_vfx_final_effects.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/reversible_widget_fade.h"
#include "game/src/gamecore/reversible_widget_texture_anim.h"
#include "game/src/gamecore/section.h"
#include "game/src/helpers/particle_set.h"
#include "engine/internals/math/func_catmull_rom.h"
#include "engine/internals/math/func_lerp.h"
#include "game/src/spec/game.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/reaction.h"
#include "engine/externals/rs/thread_groups_scope.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Hints> hintsRegistration;

constexpr const char* hoverSoundName = "sound/sfx/ui/sfx_hint_ready";
constexpr const char* noiseSoundName = "sound/sfx/ui/sfx_veltophone_noise";
constexpr float hoverSoundFadeOut = 0.3f; // seconds
constexpr const char* usedParticleLayout = "/particles/hud/01_hints_light_02.psysl";
constexpr float usedParticleRunTime = 0.5f; // seconds
constexpr const char* clickParticleSet = "/particles/hud/hint_click.pset";
constexpr const char* tooltipTextId = "ui/hud/hint";
constexpr const char* tooltipWidgetId = "_hint_bottle_tooltip_";

// Detaching takes the node out of the scene tree at once, while its destruction is only marked
// here.
void removeNode(SceneNode& node)
{
    if (node.getParent())
        node.detach();
    node.markForDestruction();
}
}

Hints::Hints()
    : root_(ancestor<Root>()), game_(ancestor<Game>()), lampConfig_(root_.getSpecConfig().hintsLamp_),
      flightConfig_(root_.getSpecConfig().hintsVfx_), transitConfig_(root_.getSpecConfig().transitHintsVfx_),
      messageConfig_(root_.getSpecConfig().hintBottleNotChargedText_), sounds_({hoverSoundName, noiseSoundName}),
      effectScene_(std::make_unique<Scene2d>("hud_hints_vfx_scene", 1024, 768))
{
}

Hints::~Hints()
{
    // The sound is cut without the fade that stopHoverFx gives it.
    if (hoverSound_)
        root_.stopSfx(*hoverSound_, 0.0f);
}

void Hints::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Hints, HudEvents::NotifyHintUnavailable, HudEvents::PlayHintVfx, HudEvents::PlayTransitHintVfx,
                       HudEvents::ForceHideAllHintVfx, GameplayEvents::NotifyLocationChanged,
                       GameplayEvents::NotifySectionChanging, HudEvents::Render, HudEvents::UpdateCursorTooltip>(desc);
}

float Hints::charge() const
{
    return getModel().getHintProgress();
}

std::unique_ptr<Gamecore::ReversibleAnimation> Hints::initGuiImpl()
{
    // The animation sets outlive the location entered at the time.
    const Rs::ThreadGroupsScope scope;
    chargeWidget_ = findWidget("hint_charged");
    lampWidget_ = findWidget("hint_lamp_on");
    refillFxWidget_ = findWidget("hint_fx_refill");
    readyFxWidget_ = findWidget("hint_fx_ready");
    usedFxWidget_ = findWidget("hint_fx_used");
    hintButton_ = dynamic_cast<Gui::Button*>(findWidget(hintButtonName));
    if (chargeWidget_)
        chargeWidget_->setScale(charge());
    setParticlesShown(refillFxWidget_, false);
    setParticlesShown(readyFxWidget_, false);
    refillTimer_.reset();

    lampAnim_ = std::make_unique<Gamecore::ReversibleWidgetFade>(lampWidget_, lampConfig_.fadeTime);
    lampAnim_->play(charge() < 1.0f, true);
    hoverAnim_ = std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(findWidget("hint_button_hover"),
                                                                         "/hud/common/anims/hint_hover.animset",
                                                                         nullptr, findWidget("hint_button_hover_loop"));
    interferenceAnim_ = std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(
        findWidget("hint_button_interference"), "/hud/common/anims/hint_interference.animset", nullptr,
        findWidget("hint_button_interference_loop"));
    // Taken from the model before the first update, so that update reacts only to later changes of
    // the switch.
    interference_ = static_cast<const Gamecore::SpecModel&>(getModel()).isHintBottleInterference();
    if (interference_)
        interferenceAnim_->play(true, true);
    return HintsBase::initGuiImpl();
}

std::unique_ptr<Gamecore::ReversibleAnimation> Hints::createHider()
{
    return std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(
        findWidget("hints_bottle"), "/hud/common/anims/hints_hider.animset", findWidget("hints_open"), nullptr);
}

// Showing also clears the particles left from the last time, so the effect starts empty. A null
// widget is ignored, which lets callers pass one untested.
void Hints::setParticlesShown(Gui::Widget* widget, bool shown)
{
    if (!widget)
        return;
    widget->setVisible(shown);
    ParticleMesh::setEmittingRecursive(widget->getSceneNode(), shown);
    if (shown || !widget->isVisible())
        ParticleMesh::clearParticlesRecursive(widget->getSceneNode());
}

// Shows the charge as the scale of its widget. Once the charge is full, it turns the lamp off,
// starts the hover effect under a resting pointer and begins the refill effect, which update later
// changes for the ready one.
void Hints::updateHintProgressImpl()
{
    if (chargeWidget_ && chargeWidget_->getScale() != charge())
        chargeWidget_->setScale(charge());
    if (!(charge() >= 1.0f))
        return;
    ORB_CHECK(lampAnim_);
    if (lampAnim_)
        lampAnim_->play(false, false);
    if (hover_)
        startHoverFx();
    // An empty timer means the refill effect hasn't run for this charge. Once run down it stays
    // set at zero or below, so calls repeated at full charge don't restart the effect until
    // onHintUsed or initGuiImpl empties it.
    if (!refillTimer_)
    {
        refillTimer_ = lampConfig_.particlesSwitchTime;
        setParticlesShown(refillFxWidget_, true);
    }
}

// Returns the bottle to its uncharged look. hover_ stays as it is, so a pointer left on the button
// gets the hover effect again when updateHintProgressImpl next sees a full charge.
void Hints::onHintUsed()
{
    if (lampAnim_)
        lampAnim_->play(true, false);
    stopHoverFx();
    refillTimer_.reset();
    setParticlesShown(refillFxWidget_, false);
    if (readyFxWidget_)
        readyFxWidget_->setVisible(false);
    if (usedFxWidget_)
        new Fx::ParticlesStartStop(usedParticleLayout, usedFxWidget_->getSceneNode(), usedParticleRunTime, false);
    if (const ParticleSetPtr particles = ParticleSet::createFromFile(clickParticleSet))
        particles->spawn(Vector3(0.0f, 0.0f, 0.0f), getHud().getGui().getScene());
}

// The pointer is remembered even when no effect may start: a later full charge or the end of the
// interference starts it then.
void Hints::onHintButtonMouseEnter()
{
    hover_ = true;
    if (!interference_ && charge() >= 1.0f)
        startHoverFx();
}

void Hints::onHintButtonMouseLeave()
{
    hover_ = false;
    stopHoverFx();
}

// May be called again while the effect runs; the kept sound handle prevents a second sound over
// the first.
void Hints::startHoverFx()
{
    ORB_CHECK(hover_);
    if (hoverAnim_)
        hoverAnim_->play(true, false);
    if (!hoverSound_)
        hoverSound_ = root_.playSfx(hoverSoundName, false, true);
}

void Hints::stopHoverFx()
{
    if (hoverAnim_)
        hoverAnim_->play(false, false);
    if (hoverSound_)
    {
        root_.stopSfx(*hoverSound_, hoverSoundFadeOut);
        hoverSound_.reset();
    }
}

bool Hints::isHintUseAllowed()
{
    return !interference_;
}

bool Hints::onTryUseHintWhenNotAllowed(bool)
{
    ORB_CHECK(interference_);
    root_.playSfx(noiseSoundName);
    showBottleMessage(hintDisabledMessage);
    return true;
}

void Hints::afterHintButtonClick()
{
    if (!interference_ && !(charge() >= 1.0f))
        showBottleMessage(hintNotChargedMessage);
}

void Hints::showBottleMessage(const char* textId)
{
    postEvent(LocationBubbleEvents::ShowFreeReactiveText(CrcString(textId), messageConfig_.showTime,
                                                         messageConfig_.fontPath, messageConfig_.position));
}

// True while the game is paused or the cutscene has a name. update stops the hover effect when
// this turns true and may start it again when it turns false.
bool Hints::isHeld() const
{
    return game_.isPaused() || game_.getModel().getCutscene().getName().has_value();
}

void Hints::update(float dt)
{
    const bool interference = static_cast<const Gamecore::SpecModel&>(getModel()).isHintBottleInterference();
    if (interference != interference_)
    {
        interference_ = interference;
        if (interferenceAnim_)
            interferenceAnim_->play(interference_, false);
        if (hover_)
        {
            if (interference_)
            {
                // Leaving stops the effect but also clears hover_. It is set again because the
                // pointer is still on the button, and the end of the interference must find it
                // there.
                onHintButtonMouseLeave();
                hover_ = true;
            }
            else
                onHintButtonMouseEnter();
        }
    }
    const bool held = isHeld();
    if (held != held_)
    {
        held_ = held;
        if (hover_)
        {
            if (held_)
            {
                onHintButtonMouseLeave();
                hover_ = true;
            }
            else
                onHintButtonMouseEnter();
        }
    }
    for (Gamecore::ReversibleAnimation* animation : {lampAnim_.get(), hoverAnim_.get(), interferenceAnim_.get()})
        if (animation)
            animation->update(dt);
    // Flights come first: an arrow made on arrival takes its first step in the same update. The
    // scene is updated last, with the new positions already set.
    advanceFlights(dt);
    advanceTransitArrow(dt);
    effectScene_->update(dt);
    // Only a timer above zero is counted, so the change from refill to ready happens once per
    // charge: a timer of 2 with a dt of 0.5 runs out on the fourth step.
    if (refillTimer_ && *refillTimer_ > 0.0f)
    {
        *refillTimer_ -= dt;
        if (*refillTimer_ <= 0.0f)
        {
            setParticlesShown(refillFxWidget_, false);
            if (readyFxWidget_)
                readyFxWidget_->setVisible(true);
        }
    }
}

// Prefers the current section's own message when the section is loaded and has one. With no
// location, no section name or no such section, the general message is used.
CrcString Hints::getHintUnavailableMessageId() const
{
    const Gamecore::Model& model = getModel();
    if (const Gamecore::LocationBase* location = model.findLocation(model.getCurrentLocationName()))
        if (const std::optional<std::string>& sectionName = model.getCurrentSectionName())
            if (const Gamecore::Section* section = location->getSection(*sectionName))
                if (section->isLoaded() && section->getHintUnavailableMessage())
                    return *section->getHintUnavailableMessage();
    return CrcString(hintUnavailableMessage);
}

Fini::Result Hints::react(const HudEvents::NotifyHintUnavailable&)
{
    postEvent(LocationBubbleEvents::ShowFreeReactiveText(getHintUnavailableMessageId(), std::nullopt, std::nullopt,
                                                         std::nullopt));
    postEvent(FsmEvents::Callbacks::IngameHintUseFailed());
    return Fini::Result::handled();
}

// Gives the function from 0 to 1 that the flight follows, or null to refuse the request. A
// function in the event is used as it is; otherwise a target is required, and a missing start
// falls back on the configured one.
std::shared_ptr<Math::Func<float, Vector2>> Hints::flightPath(const HudEvents::PlayHintVfx& event)
{
    if (event.moveFunc_)
    {
        ORB_CHECK_AS(!event.startPosition_, "!evt.startPosition_");
        ORB_CHECK_AS(!event.targetPosition_, "!evt.targetPosition_");
        return event.moveFunc_;
    }
    // Nothing to fly to: the request is refused.
    ORB_CHECK_AS(event.targetPosition_.has_value(), "evt.targetPosition_");
    if (!event.targetPosition_)
        return nullptr;
    const Vector2 start = event.startPosition_.value_or(flightConfig_.startPosition);
    Vector2 target = *event.targetPosition_;
    const float minX = flightConfig_.directShotMinX;
    const float maxY = flightConfig_.directShotMaxY;
    std::shared_ptr<Math::Func<float, Vector2>> path;
    // A straight line serves a request with its own start, or a target that meets both limits or
    // neither. With minX 300 and maxY 500, (600, 200) and (100, 600) are flown straight, while
    // (100, 200) and (600, 600) get a curve.
    if (event.startPosition_ || (target.x >= minX) == (target.y <= maxY))
        path = std::make_shared<Math::FuncLerp<Vector2>>(start, target);
    else
    {
        // A transit target beyond maxY is pulled back to it, in the stored event too, so that the
        // arrow later appears where the flight ended. With maxY 500 a y of 620 becomes 500.
        if (target.y > maxY && transitVfxEvent_)
        {
            target.y = maxY;
            transitVfxEvent_->position.y = maxY;
        }
        // The curve's two outer points lie off the line, both on the same side. From (100, 100) to
        // (400, 500) d is (300, 400) and n is (0.8, -0.6); with target.x at or above minX n is
        // flipped to (-0.8, 0.6), and an offset of 100 gives the outer points (20, 160) and (320,
        // 560).
        const Vector2 d = target - start;
        Vector2 n(d.y, -d.x);
        const float length = n.length();
        if (length > 0.0f)
            n /= length;
        if ((target.x >= minX && n.y < 0.0f) || (target.x < minX && n.x > 0.0f))
            n = -n;
        const float k = flightConfig_.catmullRomExtraPointsOffset;
        path = std::make_shared<Math::FuncCatmullRom<Vector2>>(start + n * k, start, target, target + n * k);
    }
    // Both ends must be met to within one unit of distance, since the flight starts at path(0) and
    // rests at path(1).
    ORB_CHECK_AS(((*path)(0.0f) - start).length() <= 1.0f, "((*vfx->moveFunc_)(0.0f) - startPos).length() <= 1.0f");
    ORB_CHECK_AS(((*path)(1.0f) - target).length() <= 1.0f, "((*vfx->moveFunc_)(1.0f) - targetPos).length() <= 1.0f");
    return path;
}

// Turns a request into a flight, or adds none when flightPath answers null. The text about an
// unavailable hint is hidden in both cases.
Fini::Result Hints::react(const HudEvents::PlayHintVfx& event)
{
    postEvent(LocationBubbleEvents::HideFreeReactiveText(getHintUnavailableMessageId()));
    std::shared_ptr<Math::Func<float, Vector2>> path = flightPath(event);
    if (!path)
    {
        // A listener handed over with a refused request goes with a list of
        // its own, unless another list still holds it.
        if (event.callback_ && event.managedCallback_)
            CallbackSystem<HintVfxCallback>().addCallback(*event.callback_, true);
        return Fini::Result::handled();
    }
    HintVfx& flight = flights_.emplace_back();
    flight.hintId_ = event.hintId_;
    flight.skipFinalVfx_ = event.skipFinalVfx_;
    flight.extraPlayTime_ = event.extraPlayTime_;
    flight.node = effectScene_->createObject2d(CrcString("standard_vfx"));
    effectScene_->getWorld().attachChild(*flight.node);
    flight.duration = flightConfig_.moveTime;
    flight.moveFunc_ = std::move(path);
    const Vector2 start = (*flight.moveFunc_)(0.0f);
    flight.node->setPosition(Vector3(start.x, start.y, 0.0f));
    // Without particles the flight still runs, and its listener is still told of the arrival.
    if (std::unique_ptr<ParticleMesh::Component> particles =
            SceneUtils::loadParticlesComponent(flightConfig_.particlePath.c_str(), 0.0f))
    {
        flight.node->attachComponent(particles.release());
        ParticleMesh::setEmittingRecursive(*flight.node, true);
    }
    if (event.callback_)
        flight.callbacks_.addCallback(*event.callback_, event.managedCallback_);
    return Fini::Result::handled();
}

// Arrival isn't the end: the node stays so that living particles can run out, and advanceFlights
// removes it when none are left.
void Hints::finishFlight(HintVfx& flight)
{
    ParticleMesh::setEmittingRecursive(*flight.node, false);
    if (!flight.skipFinalVfx_)
        startFlyVfxFinalEffects(*effectScene_, *flight.node, flightConfig_, flight.extraPlayTime_);
    flight.finished = true;
}

void Hints::advanceFlights(float dt)
{
    iteratingFlights_ = true;
    for (auto it = flights_.begin(); it != flights_.end();)
    {
        HintVfx& flight = *it;
        if (flight.dropped)
        {
            ++it;
            continue;
        }
        if (flight.finished &&
            (!flight.node->isVisible() || ParticleMesh::noParticlesAliveRecursive(*flight.node, false)))
        {
            removeNode(*flight.node);
            // Marked before the listeners are told, so that a dropAll from one of them passes over
            // this flight and doesn't report it twice.
            flight.dropped = true;
            flight.callbacks_.processCallbacks(&HintVfxCallback::onBeforeDeleteHintVfx, flight.hintId_);
            ++it;
            continue;
        }
        // Lingering is told from the frame after the arrival on.
        const bool arrivedBefore = flight.flyFinishedNotified;
        flight.elapsed += dt;
        if (flight.elapsed >= flight.duration)
        {
            if (!flight.flyFinishedNotified)
            {
                flight.flyFinishedNotified = true;
                flight.callbacks_.processCallbacks(&HintVfxCallback::onHintVfxFlyFinished, flight.hintId_);
                // The target may have dropped every flight.
                if (flight.dropped)
                {
                    ++it;
                    continue;
                }
            }
            // Held at the duration, so the path isn't asked beyond 1 while the particles run out.
            flight.elapsed = flight.duration;
            if (!flight.finished)
                finishFlight(flight);
        }
        // A zero duration goes straight to the end instead of dividing by zero.
        const Vector2 p = (*flight.moveFunc_)(flight.duration > 0.0f ? flight.elapsed / flight.duration : 1.0f);
        if (arrivedBefore && !flight.skipFinalVfx_)
        {
            flight.callbacks_.processCallbacks(&HintVfxCallback::onHintVfxLinger, flight.hintId_, p);
            // dropAll has then removed the node, which mustn't be moved any more.
            if (flight.dropped)
            {
                ++it;
                continue;
            }
        }
        flight.node->setPosition(Vector3(p.x, p.y, 0.0f));
        ++it;
    }
    iteratingFlights_ = false;
    flights_.remove_if([](const HintVfx& flight) { return flight.dropped; });
}

// Ends every flight at once, without final effects, and clears the transit hint. Only the
// outermost call erases: inside advanceFlights or another dropAll the flights are just marked,
// since the outer loop still stands on an element of the list.
void Hints::dropAll()
{
    // A target told here may drop everything again.
    const bool outermost = !iteratingFlights_;
    iteratingFlights_ = true;
    for (HintVfx& flight : flights_)
    {
        if (flight.dropped)
            continue;
        flight.dropped = true;
        removeNode(*flight.node);
        // The drifting round releases the object it froze for the hint.
        flight.callbacks_.processCallbacks(&HintVfxCallback::onBeforeDeleteHintVfx, flight.hintId_);
    }
    if (outermost)
    {
        iteratingFlights_ = false;
        flights_.remove_if([](const HintVfx& flight) { return flight.dropped; });
    }
    removeTransitArrow();
    transitVfxEvent_.reset();
}

Fini::Result Hints::react(const HudEvents::ForceHideAllHintVfx&)
{
    dropAll();
    return Fini::Result::handled();
}

Fini::Result Hints::react(const GameplayEvents::NotifyLocationChanged&)
{
    dropAll();
    return Fini::Result::unhandled();
}

Fini::Result Hints::react(const GameplayEvents::NotifySectionChanging&)
{
    dropAll();
    return Fini::Result::unhandled();
}

// One transit hint runs at a time: the stored event marks one in flight and the arrow one being
// shown, and a request during either is dropped.
Fini::Result Hints::react(const HudEvents::PlayTransitHintVfx& event)
{
    if (transitVfxEvent_ || transitArrow_)
        return Fini::Result::handled();
    // The direction later indexes the textures, so it is checked before anything is stored.
    if (event.direction < 0 || event.direction >= HudEvents::PlayTransitHintVfx::directionCount)
    {
        ORB_LOG_ERROR("Hints: transit hint with direction %d refused", event.direction);
        return Fini::Result::handled();
    }
    postEvent(LocationBubbleEvents::HideFreeReactiveText(getHintUnavailableMessageId()));
    // Stored before the flight is requested, because flightPath may move its y and the arrival
    // reads it.
    transitVfxEvent_ = event;
    postEvent(HudEvents::PlayHintVfx(std::nullopt, event.position, this));
    postEvent(FsmEvents::Callbacks::IngameTransitHintUsed());
    return Fini::Result::handled();
}

// Swaps the stored event for the arrow when the transit flight arrives. The event is cleared last,
// as the position and direction are read from it; from then on the arrow itself blocks another
// transit hint.
void Hints::onHintVfxFlyFinished(std::int32_t)
{
    ORB_CHECK(transitVfxEvent_);
    if (!transitVfxEvent_)
        return;
    ORB_CHECK(!transitArrow_);
    removeTransitArrow();
    transitArrow_ = std::make_unique<TransitArrow>();
    SceneObject2d& arrow = *effectScene_->createObject2d(CrcString("transit_vfx"));
    transitArrow_->node = &arrow;
    effectScene_->getWorld().attachChild(arrow);
    arrow.setPosition(Vector3(transitVfxEvent_->position.x, transitVfxEvent_->position.y, transitConfig_.z));
    // The texture is set before the pivot, which is half the arrow's size: (32, 16) for one of 64
    // by 32.
    arrow.setTexture(TextureMan::instance()
                         ->loadResource(transitConfig_.textures[std::size_t(transitVfxEvent_->direction)])
                         ->createInst()
                         .get());
    // Centred on the exit, so that it grows in place.
    arrow.setPivot(Vector2(arrow.getWidth(), arrow.getHeight()) * 0.5f);
    arrow.setVisible(true);
    transitArrow_->value.init(Vector1(0.0f), Vector1(1.0f), transitConfig_.appearSpeed);
    transitArrow_->holdTime = transitConfig_.disappearDelay;
    arrow.setAlphaBase(0.0f);
    arrow.setScale(0.0f);
    transitVfxEvent_.reset();
}

// The changer tells three phases apart: moving, finished at 1 and finished at 0. The arrow grows
// to appearMaxScale, holds, then fades and shrinks, and is removed. With a hold of 1 and a dt of
// 0.4 three calls count it down to -0.2, and the fourth starts the shrinking.
void Hints::advanceTransitArrow(float dt)
{
    if (!transitArrow_)
        return;
    ValueChanger<Vector1>& value = transitArrow_->value;
    if (!value.isFinished(0.0f))
    {
        value.update(dt);
        transitArrow_->node->setAlphaBase(value.current_.x);
        transitArrow_->node->setScale(transitConfig_.appearMaxScale * value.current_.x);
        return;
    }
    if (value.target_.x == 1.0f)
    {
        if (transitArrow_->holdTime > 0.0f)
            transitArrow_->holdTime -= dt;
        else
            value.init(value.current_, Vector1(0.0f), transitConfig_.disappearSpeed);
        return;
    }
    removeTransitArrow();
}

void Hints::removeTransitArrow()
{
    if (!transitArrow_)
        return;
    removeNode(*transitArrow_->node);
    transitArrow_.reset();
}

Fini::Result Hints::react(const HudEvents::Render&)
{
    if (SceneCamera* camera = effectScene_->getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}

// Answers only while the point is inside the hint button; elsewhere the event stays unhandled.
// Either output pointer may be null and is then skipped.
Fini::Result Hints::react(const HudEvents::UpdateCursorTooltip& event)
{
    if (!hintButton_ || !hintButton_->isPointInside(event.x, event.y))
        return Fini::Result::unhandled();
    if (event.tooltip)
        *event.tooltip = CrcString(tooltipTextId);
    if (event.text)
        *event.text = tooltipWidgetId;
    return Fini::Result::handled();
}
}
