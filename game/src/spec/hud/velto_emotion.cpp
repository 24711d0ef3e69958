/*
 * Plays the emotion animation of the front message in the model's queue on an image and makes that
 * image and the rays flicker together. While the panel is closed, its Update reaction looks for
 * waiting messages and, on finding one, refreshes the emotion before asking both panels to show.
 * After that the speech panel drives the face: it sends the refresh event when it moves to the
 * next message and the freeze event when text and voice are over. currentEmotion_ carries the
 * set's name from a refresh to the later freeze.
 */
#include "game/src/spec/hud/velto_emotion.h"

#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/game.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/root.h"
#include "game/src/gamecore/reversible_animation_pack.h"
#include "game/src/gamecore/reversible_animation_sequence.h"
#include "game/src/gamecore/reversible_widget_fade.h"
#include "game/src/gamecore/reversible_widget_scale.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_node.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/random_lightning.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<VeltoEmotion> veltoEmotionRegistration;
const Fini::StateRegistration<VeltoEmotionOpen> veltoEmotionOpenRegistration;
const Fini::StateRegistration<VeltoEmotionClosed> veltoEmotionClosedRegistration;

const CrcString imageId(VeltoEmotion::imageName);
const CrcString rayId(VeltoEmotion::rayName);

// The cast is unchecked, so it relies on the Game ancestor's model being a SpecModel.
Gamecore::SpecModel& specModelOf(const Fini::StateBase& state)
{
    return static_cast<Gamecore::SpecModel&>(state.ancestor<Game>().getModel());
}
}

void VeltoEmotion::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<VeltoEmotion, HudEvents::RefreshVeltoEmotion, HudEvents::FreezeVeltoEmotion>(desc);
}

std::unique_ptr<Gamecore::ReversibleAnimation> VeltoEmotion::initGuiImpl()
{
    const std::string name = className();
    Gui::Widget& root = getGui().getRootWidget();
    // The cast gives null for a widget of another type as well as for a missing one. The panel
    // then goes on without its face, which is why later uses of emotionImage_ test it first.
    emotionImage_ = dynamic_cast<Gui::Image*>(root.findWidget(imageId, false));
    if (!emotionImage_)
        ORB_LOG_ERROR("%s: widget \"%s\" not found!", name.c_str(), imageName);
    auto hider = std::make_unique<Gamecore::ReversibleAnimationSequence>();
    if (emotionImage_)
        hider->add(std::make_unique<Gamecore::ReversibleWidgetFade>(emotionImage_, imageFadeTime));
    rayWidgets_.clear();
    if (Gui::collectWidgets(root, rayId, rayWidgets_) == 0)
        ORB_LOG_ERROR("%s: no widgets found with id \"%s\"!", name.c_str(), rayName);
    // The rays share one pack, so they shrink together, as a single step of the sequence after the
    // image's fade.
    auto rays = std::make_unique<Gamecore::ReversibleAnimationPack>();
    for (Gui::Widget* ray : rayWidgets_)
        rays->add(std::make_unique<Gamecore::ReversibleWidgetScale>(ray, 1.0f, 0.0f, rayScaleTime));
    hider->add(std::move(rays));
    return hider;
}

void VeltoEmotion::postUpdate(float dt)
{
    flickerStep(dt);
}

void VeltoEmotion::flickerStep(float dt)
{
    flicker_.update(dt);
    // Both ends of the flicker start at 1, and each finished change picks the next target. From 1
    // it dips to around 0.75: a random 0.5 gives 0.75 - 0.05 = 0.70. From any dip it returns to 1,
    // set as a literal, so the exact comparison holds.
    if (flicker_.isFinished(0.0f))
        flicker_.setTarget(Vector1(flicker_.target_.x == 1.0f ? 0.75f - 0.1f * randSymmetric() : 1.0f), false);
    const float value = flicker_.current_.x;
    if (emotionImage_)
        emotionImage_->getSceneNode().setRenderableOpacityAdditionRecursive(value);
    for (Gui::Widget* ray : rayWidgets_)
        ray->getSceneNode().setRenderableOpacityAdditionRecursive(value);
    // Sent even when the image or the rays are missing, as the speech panel's glows take their
    // value from here.
    getFsm().processEvent(HudEvents::SyncVeltophoneAmbientFade(value));
}

Fini::Result VeltoEmotion::react(const HudEvents::RefreshVeltoEmotion&)
{
    Gamecore::SpecModel& model = specModelOf(*this);
    if (model.hasVeltoMessages() && emotionImage_)
    {
        const std::string& path = model.getVeltoMessages().front().emotion;
        // This pointer holds a reference to the set while the calls below use it raw.
        const boost::intrusive_ptr<AnimationSet<SceneNode>> set = AnimationSetMan::instance()->loadAnimationSet(path);
        // The instance goes by the set's name, which the manager may have normalised.
        currentEmotion_ = set ? set->getName() : CrcString(path);
        emotionImage_->playAnimationSet(set.get(), true, nullptr, 0.0f);
        // He talks until the speech panel says his words are out.
        if (set)
            emotionImage_->getSceneNode().getAnimationController().playAnimationSet(set.get(), true);
    }
    return Fini::Result::handled();
}

Fini::Result VeltoEmotion::react(const HudEvents::FreezeVeltoEmotion&)
{
    // The optional is dereferenced below, so a freeze that comes before any refresh has to stop
    // here.
    if (!currentEmotion_ || !emotionImage_)
        return Fini::Result::handled();
    // Out of the loop first, so the face rests on the set's last picture.
    if (SceneNode::AnimationEntry* entry = emotionImage_->getSceneNode().findAnimationSetEntry(*currentEmotion_))
        entry->instance->setLooped(false);
    emotionImage_->skipAnimationToEnd(*currentEmotion_);
    return Fini::Result::handled();
}

VeltoEmotionOpen::VeltoEmotionOpen()
{
    postEvent(HudEvents::LockInput::lock(0));
}

// The lock taken in the constructor is given back here, so it lasts exactly as long as the open
// state.
VeltoEmotionOpen::~VeltoEmotionOpen()
{
    postEvent(HudEvents::LockInput::release());
    postEvent(LocationEvents::RefreshHudExclusiveSection(exclusiveSectionRefreshDelay));
}

void VeltoEmotionClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<VeltoEmotionClosed, FsmEvents::Update>(desc);
}

// Only the closed state runs this check, so once the open state has taken over, messages still in
// the queue don't set off the call sound again. The result is unhandled in both cases, so the
// check never claims the update for itself.
Fini::Result VeltoEmotionClosed::react(const FsmEvents::Update&)
{
    if (specModelOf(*this).hasVeltoMessages())
    {
        getFsm().processEvent(HudEvents::RefreshVeltoEmotion());
        postEvent(HudEvents::ShowVeltoEmotion(false));
        postEvent(HudEvents::ShowVeltoSpeech(false));
        ancestor<Root>().playSfx(Root::veltophoneCallSound);
    }
    return Fini::Result::unhandled();
}
}
