#include "game/src/gamecore/reversible_widget_scale.h"

#include "engine/internals/engine/gui/widget.h"

namespace Gamecore
{
ReversibleWidgetScale::ReversibleWidgetScale(Gui::Widget* widget, float startScale, float endScale, float duration)
    : ReversibleAnimation(duration), widget_(widget), startScale_(startScale), endScale_(endScale)
{
}

void ReversibleWidgetScale::applyPosition()
{
    if (!widget_)
        return;
    const float progress = getProgress();
    // The widget asks for a refresh only when the scale changes.
    widget_->setScale((1.0f - progress) * startScale_ + progress * endScale_);
}
}
