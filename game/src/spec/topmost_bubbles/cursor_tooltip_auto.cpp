/*
 * Shows a text tooltip at the cursor once the mouse has rested for a while. SetCursorTooltip
 * events only make a text pending; a large enough mouse move arms the show delay, and Update
 * counts it down, makes the text visible and later hides it again. A left press suppresses the
 * pending text, and hide() returns everything to the idle state.
 */
#include "game/src/spec/topmost_bubbles/cursor_tooltip_auto.h"

#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/scene_text.h"
#include "fini/state_registration.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::TopmostBubbleStates
{
namespace
{
const Fini::StateRegistration<CursorTooltipAuto> cursorTooltipAutoRegistration;
}

// Members initialise in declaration order, so root_ has to be declared before config_ and
// lastCursor_, which read it.
CursorTooltipAuto::CursorTooltipAuto()
    : root_(ancestor<Root>()), config_(root_.getSpecConfig().cursorTooltip_),
      scene_("scene_cursor_tooltip", "cursor_tooltip_text"), lastCursor_(wholePixels(root_.getMousePos()))
{
    scene_.applyFont(config_.font);
    scene_.getText().setTextAndColor("", config_.font.color);
}

void CursorTooltipAuto::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<CursorTooltipAuto, FsmEvents::Update, FsmEvents::Render, FsmEvents::MouseEvent,
                       TopmostBubbleEvents::SetCursorTooltip, TopmostBubbleEvents::ShowReactiveTooltip,
                       TopmostBubbleEvents::ForceHideAllBubbles>(desc);
}

bool CursorTooltipAuto::isShown() const
{
    return scene_.getText().isVisible();
}

Fini::Result CursorTooltipAuto::react(const FsmEvents::Update& event)
{
    if (pending_)
    {
        if (!suppressed_ && !isShown())
        {
            // An unset countdown means no large enough move since the last hide or show, so the
            // text keeps waiting. With a delay of 0.5 and steps of 0.2 it goes 0.3, 0.1, -0.1 and
            // shows on the third update.
            if (showCountdown_ && (*showCountdown_ -= event.dt) <= 0.0f)
            {
                showCountdown_.reset();
                scene_.getText().setVisible(true);
                hideCountdown_ = config_.autoHideDelay;
                postEvent(FsmEvents::Callbacks::TooltipShown());
            }
        }
        else if (hideCountdown_ && (*hideCountdown_ -= event.dt) <= 0.0f)
            hide();
    }
    if (!pending_)
        ORB_CHECK_AS(!isShown(), "!text_.isVisible()");
    // Placed again on each update while visible, so the text follows the cursor.
    if (isShown())
        place();
    scene_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipAuto::react(const FsmEvents::Render&)
{
    scene_.render();
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipAuto::react(const FsmEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::Move)
    {
        const Vector2 at(float(event.x), float(event.y));
        const float dx = at.x - lastCursor_.x;
        const float dy = at.y - lastCursor_.y;
        // Compares squared lengths, which saves a root: a move of (3, 4) counts as 25. Distance is
        // taken from the previous move event, so slow drifting in small steps doesn't restart the
        // delay.
        if (dx * dx + dy * dy >= config_.mouseMovePixelThresholdSquared)
            showCountdown_ = config_.showDelay;
        lastCursor_ = at;
    }
    else if (event.kind == FsmEvents::MouseEvent::LeftPress && pending_)
    {
        // pending_ stays set, so the same owner's repeated events can't bring the text back;
        // suppression lasts until hide().
        suppressed_ = true;
        scene_.getText().setVisible(false);
    }
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipAuto::react(const TopmostBubbleEvents::SetCursorTooltip& event)
{
    // Another owner's event drops the old tooltip and its timers, even when it brings no text
    // itself.
    if (pending_ && pending_->owner != event.owner)
        hide();
    if (event.tooltipId)
    {
        // Asked every frame: the words are looked up only when they change.
        // A pending tooltip left here has the event's owner already.
        if (!pending_ || !(pending_->textId == *event.tooltipId))
        {
            scene_.getText().setText(StringBase::instance()->getString(*event.tooltipId));
            // Same owner, new words: countdowns, visibility and suppression carry on unchanged.
            if (pending_)
                pending_->textId = *event.tooltipId;
            else
                pending_ = Pending{*event.tooltipId, event.owner};
        }
        place();
    }
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipAuto::react(const TopmostBubbleEvents::ShowReactiveTooltip&)
{
    hide();
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipAuto::react(const TopmostBubbleEvents::ForceHideAllBubbles&)
{
    hide();
    return Fini::Result::unhandled();
}

void CursorTooltipAuto::hide()
{
    SceneText& text = scene_.getText();
    text.setText("");
    text.setVisible(false);
    pending_.reset();
    suppressed_ = false;
    // Without a countdown, a tooltip set again right after hiding stays invisible until the mouse
    // moves far enough.
    showCountdown_.reset();
    hideCountdown_.reset();
}

void CursorTooltipAuto::place()
{
    placeCursorTooltip(scene_.getText(), lastCursor_, config_.clip, root_.getCursorTooltipSettings());
}
}
