/*
 * Plays an animation set on the widget's scene node, with the set's length as the animation's. The
 * constructor attaches an instance to the node's controller, onPlay and onStop start and stop it
 * there, and applyPosition evaluates it at the current position. Without a widget or a set these
 * hooks do nothing.
 */
#include "game/src/gamecore/reversible_widget_texture_anim.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_node.h"

namespace Gamecore
{
namespace
{
boost::intrusive_ptr<AnimationSet<SceneNode>> loadSet(const std::string& name)
{
    AnimationSetMan* manager = AnimationSetMan::instance();
    return manager ? manager->loadAnimationSet(name) : nullptr;
}

float lengthOf(const boost::intrusive_ptr<AnimationSet<SceneNode>>& set)
{
    return set ? set->getLength() : 0.0f;
}
}

ReversibleWidgetTextureAnim::ReversibleWidgetTextureAnim(Gui::Widget* widget, const std::string& animationSetName,
                                                         Gui::Widget* startWidget, Gui::Widget* endWidget)
    : ReversibleWidgetTextureAnim(widget, loadSet(animationSetName), startWidget, endWidget)
{
}

// The base is initialised before the members, so lengthOf reads the set before it is moved into
// set_.
ReversibleWidgetTextureAnim::ReversibleWidgetTextureAnim(Gui::Widget* widget, SetPtr set, Gui::Widget* startWidget,
                                                         Gui::Widget* endWidget)
    : ReversibleAnimation(lengthOf(set)), widget_(widget), set_(std::move(set)), startWidget_(startWidget),
      endWidget_(endWidget)
{
    if (runsOnNode())
    {
        SceneNode& node = widget_->getSceneNode();
        node.getAnimationController().addAnimationSet(set_->createInst(node, nullptr), 1.0f);
    }
    // Done even when nothing can run on the node: the start widget then stays shown and the end
    // widget hidden.
    if (startWidget_)
        startWidget_->setVisible(true);
    if (endWidget_)
        endWidget_->setVisible(false);
}

// Defined here because releasing set_ needs the full AnimationSet type, which the header only
// declares.
ReversibleWidgetTextureAnim::~ReversibleWidgetTextureAnim() = default;

void ReversibleWidgetTextureAnim::applyPosition()
{
    if (!runsOnNode())
        return;
    const float position = getPos();
    widget_->getSceneNode().getAnimationController().evaluateAnimation(set_.get(), position);
    // Exact comparison works at the ends, as play aims at 0 or getLength() itself and finishes
    // only on equality.
    if (startWidget_)
        startWidget_->setVisible(position == 0.0f);
    if (endWidget_)
        endWidget_->setVisible(position == getLength());
}

void ReversibleWidgetTextureAnim::onPlay(bool forward, State previous)
{
    if (!runsOnNode())
        return;
    SceneNode::Controller& controller = widget_->getSceneNode().getAnimationController();
    // On a turn in mid-play the set is still running the other way and is stopped before it is
    // played again.
    if (previous != State::Stopped)
        controller.stopAnimationSet(set_.get());
    controller.playAnimationSet(set_.get(), std::nullopt, forward);
}

void ReversibleWidgetTextureAnim::onStop()
{
    if (runsOnNode())
        widget_->getSceneNode().getAnimationController().stopAnimationSet(set_.get());
}
}
