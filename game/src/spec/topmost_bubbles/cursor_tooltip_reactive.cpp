/*
 * Turns a ShowReactiveTooltip event into text on screen in two steps: the reaction fills the text
 * node and pending_, and the next unpaused Update makes the node visible, starts the countdowns
 * and places it. SetCursorTooltip tells whether the cursor is still on the text's owner, which
 * decides both whether the text follows and whether the automatic tooltip is asked. Every ending
 * goes through hide(), which clears pending_ together with the visible node; Update checks that
 * the two agree.
 */
#include "game/src/spec/topmost_bubbles/cursor_tooltip_reactive.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/model.h"
#include "game/src/spec/game.h"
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
const Fini::StateRegistration<CursorTooltipReactive> cursorTooltipReactiveRegistration;
}

CursorTooltipReactive::CursorTooltipReactive()
    : root_(ancestor<Root>()), game_(ancestor<Game>()), config_(root_.getSpecConfig().reactiveTooltip_),
      scene_("scene_reactive_tooltip", "reactive_tooltip_text"), anchor_(wholePixels(root_.getMousePos()))
{
    scene_.applyFont(config_.font);
    scene_.getText().setTextAndColor("", config_.font.color);
}

void CursorTooltipReactive::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<CursorTooltipReactive, FsmEvents::Update, FsmEvents::Render, FsmEvents::MouseEvent,
                       TopmostBubbleEvents::SetCursorTooltip, TopmostBubbleEvents::ShowReactiveTooltip,
                       TopmostBubbleEvents::ForceHideAllBubbles, LocationBubbleEvents::IsReactiveTextVisible>(desc);
}

bool CursorTooltipReactive::isShown() const
{
    return scene_.getText().isVisible();
}

Fini::Result CursorTooltipReactive::react(const FsmEvents::Update& event)
{
    // Returning before the countdowns keeps the remaining times through a pause; Render has no
    // such test and goes on drawing the text where it stood.
    if (game_.isPaused())
        return Fini::Result::unhandled();
    if (pending_)
    {
        if (!isShown())
        {
            scene_.getText().setVisible(true);
            hideCountdown_ = config_.autoHideDelay;
            minTimeCountdown_ = pending_->minMouseMoveHideTime;
            postEvent(FsmEvents::Callbacks::ReactiveTextShown());
        }
        else if (hideCountdown_)
        {
            *hideCountdown_ -= event.dt;
            // Runs only beside an auto-hide countdown. Without autoHideDelay the minimum time
            // keeps its starting value, so a text given 1 second does not go on leaving its owner,
            // while one given 0 still does.
            if (minTimeCountdown_)
                *minTimeCountdown_ -= event.dt;
            if (*hideCountdown_ <= 0.0f)
                hide();
        }
    }
    if (!pending_)
        ORB_CHECK_AS(!isShown(), "!text_.isVisible()");
    // Comes after the block above so that a text is placed in the same frame it becomes visible.
    if (isShown() && overOwner_)
        placeCursorTooltip(scene_.getText(), anchor_, config_.clip, root_.getReactiveTooltipSettings());
    scene_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipReactive::react(const FsmEvents::Render&)
{
    scene_.render();
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipReactive::react(const FsmEvents::MouseEvent& event)
{
    if (game_.isPaused())
        return Fini::Result::unhandled();
    // A release counts only if its press came while a text was pending. ShowReactiveTooltip clears
    // pressed_, so the release of an earlier press leaves the new text alone.
    if (event.kind == FsmEvents::MouseEvent::LeftPress && pending_)
        pressed_ = true;
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease && pressed_)
        hide();
    else if (event.kind == FsmEvents::MouseEvent::Move && overOwner_)
        anchor_ = Vector2(float(event.x), float(event.y));
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipReactive::react(const TopmostBubbleEvents::SetCursorTooltip& event)
{
    if (pending_ && pending_->owner == event.owner)
    {
        overOwner_ = true;
        return Fini::Result::handled();
    }
    overOwner_ = false;
    // The minimum time is judged once, on the first report of another owner. Left after 0.3 of 0.5
    // seconds, the text stays and the countdown is dropped, so returning and leaving again does
    // not end it; auto-hide, a click or a forced hide does.
    if (minTimeCountdown_)
    {
        if (*minTimeCountdown_ <= 0.0f)
            hide();
        minTimeCountdown_.reset();
    }
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipReactive::react(const TopmostBubbleEvents::ShowReactiveTooltip& event)
{
    overOwner_ = true;
    anchor_ = root_.getMousePos();
    pressed_ = false;
    const std::string text = StringBase::instance()->getString(event.textId);
    SceneText& node = scene_.getText();
    // The width first, so that the text is measured in it.
    if (event.width)
        node.setWidth(*event.width);
    else if (config_.defaultWidth)
        node.setWidth(*config_.defaultWidth);
    else
        node.setAutoWidth(true);
    node.setText(text);
    const bool repeatable = isRepeatable(event);
    const float minTime =
        event.minMouseMoveHideTime.value_or(repeatable ? config_.minTimeRepeatable : config_.minTimeNonRepeatable);
    ORB_LOG_INFO("Showing reactive tooltip (%s, min mouse move hide time overridden? %s): '%s'",
                 repeatable ? "REPEATABLE" : "NON-REPEATABLE", event.minMouseMoveHideTime ? "YES" : "NO", text.c_str());
    pending_ = Pending{event.textId, event.ownerName, minTime, !repeatable};
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipReactive::react(const TopmostBubbleEvents::ForceHideAllBubbles&)
{
    hide();
    return Fini::Result::unhandled();
}

Fini::Result CursorTooltipReactive::react(const LocationBubbleEvents::IsReactiveTextVisible& event)
{
    // With no text pending the caller's values are left as they were, so it has to set them
    // beforehand. Either pointer may be null.
    if (!pending_)
        return Fini::Result::unhandled();
    if (event.visible)
        *event.visible = true;
    if (event.nonRepeatable)
        *event.nonRepeatable = pending_->nonRepeatable;
    return Fini::Result::handled();
}

bool CursorTooltipReactive::isRepeatable(const TopmostBubbleEvents::ShowReactiveTooltip& event)
{
    // Every missing link gives false: no recorded state, script context, model, owner or current
    // state. The journal is compared before the owner is looked up, so a count of queued goals
    // that went from 2 to 3 since the script asked already makes the text non-repeatable.
    const GameScriptContext* context = GameScriptContext::scriptContextInstance;
    if (!event.ownerState || !context || context->isJournalUpdatePending() != event.journalUpdatePending ||
        context->getQueuedNewGoals() != event.queuedNewGoals)
        return false;
    const Gamecore::Model* model = context->findModel();
    const Gamecore::Sections::ExploreObject* owner = model && event.owner ? event.owner->resolve(*model) : nullptr;
    const Gamecore::Sections::ExploreObjectState* state = owner ? owner->getCurrentState() : nullptr;
    return state && state->getName() == *event.ownerState;
}

void CursorTooltipReactive::hide()
{
    SceneText& text = scene_.getText();
    text.setText("");
    text.setVisible(false);
    pending_.reset();
    hideCountdown_.reset();
    minTimeCountdown_.reset();
    overOwner_ = false;
    pressed_ = false;
}
}
