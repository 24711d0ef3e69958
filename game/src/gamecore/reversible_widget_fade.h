#pragma once

#include "game/src/gamecore/reversible_animation.h"

namespace Gui
{
class Widget;
}

namespace Gamecore
{
// Fades a widget and its children out as it plays forward; the widget's node
// is switched off once it is fully transparent.
class ReversibleWidgetFade : public ReversibleAnimation
{
public:
    ReversibleWidgetFade(Gui::Widget* widget, float duration);

protected:
    void applyPosition() override;

private:
    Gui::Widget* widget_;
};
}
