/*
 * Shows the position as alpha, falling from 1 at the start to 0 at the end; a null widget is
 * accepted and skipped.
 */
#include "game/src/gamecore/reversible_widget_fade.h"

#include "engine/internals/engine/gui/widget.h"

namespace Gamecore
{
ReversibleWidgetFade::ReversibleWidgetFade(Gui::Widget* widget, float duration)
    : ReversibleAnimation(duration), widget_(widget)
{
}

void ReversibleWidgetFade::applyPosition()
{
    if (!widget_)
        return;
    const float alpha = 1.0f - getProgress();
    widget_->setAlpha(alpha);
    widget_->setVisible(alpha > 0.0f);
}
}
