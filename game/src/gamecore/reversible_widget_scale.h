#pragma once

#include "game/src/gamecore/reversible_animation.h"

namespace Gui
{
class Widget;
}

namespace Gamecore
{
// Scales a widget from its start scale to its end scale.
class ReversibleWidgetScale : public ReversibleAnimation
{
public:
    ReversibleWidgetScale(Gui::Widget* widget, float startScale, float endScale, float duration);

protected:
    void applyPosition() override;

private:
    Gui::Widget* widget_;
    float startScale_;
    float endScale_;
};
}
