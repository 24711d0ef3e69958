#pragma once

#include "game/src/gamecore/reversible_animation.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class SceneNode;
template <class Node>
class AnimationSet;

namespace Gui
{
class Widget;
}

namespace Gamecore
{
// Runs an animation set on a widget's node; optional start and end widgets
// are shown only while the animation stands at its start or at its end.
class ReversibleWidgetTextureAnim : public ReversibleAnimation
{
public:
    ReversibleWidgetTextureAnim(Gui::Widget* widget, const std::string& animationSetName, Gui::Widget* startWidget,
                                Gui::Widget* endWidget);
    ~ReversibleWidgetTextureAnim() override;

protected:
    void applyPosition() override;
    void onPlay(bool forward, State previous) override;
    void onStop() override;

private:
    using SetPtr = boost::intrusive_ptr<AnimationSet<SceneNode>>;

    // The set is loaded first: its length is the animation's.
    ReversibleWidgetTextureAnim(Gui::Widget* widget, SetPtr set, Gui::Widget* startWidget, Gui::Widget* endWidget);
    bool runsOnNode() const { return widget_ && set_; }

    Gui::Widget* widget_;
    SetPtr set_;
    Gui::Widget* startWidget_;
    Gui::Widget* endWidget_;
};
}
