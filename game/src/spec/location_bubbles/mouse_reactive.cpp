/*
 * Shows one remark beside the mouse, using a single text node that is reused for each show event.
 * The event sets the text, measures it, pulls it inside the free area and starts hideTimer_.
 * Unpaused updates run the timer down and hide the node without a fade. Whether hideTimer_ holds a
 * value is also the answer to whether a remark shows, so it and the node's visibility must change
 * together.
 */
#include "game/src/spec/location_bubbles/mouse_reactive.h"

#include "game/src/localization/string_base.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location_bubbles/bubble_scene.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text.h"
#include "fini/state_registration.h"

#include <algorithm>
#include <cmath>

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
const Fini::StateRegistration<MouseReactive> mouseReactiveRegistration;
}

// text_ is created by scene_, which therefore has to be declared before it.
MouseReactive::MouseReactive()
    : config_(ancestor<Root>().getSpecConfig().mouseReactives_), root_(ancestor<Root>()), game_(ancestor<Game>()),
      scene_(createBubbleScene("")), text_(scene_->createText(CrcString("")))
{
    scene_->getWorld().attachChild(*text_);
    text_->setFont(FontMan::instance()->getFont(config_.font.fontPath));
    text_->setDrawBorders(config_.font.drawBorder);
    text_->setBorderColor(config_.font.borderColor);
    text_->setVisible(false);
}

MouseReactive::~MouseReactive() = default;

void MouseReactive::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<MouseReactive, FsmEvents::Update, FsmEvents::Render, LocationBubbleEvents::ShowMouseReactiveText,
                       LocationBubbleEvents::ForceHideAllBubbles, LocationBubbleEvents::IsReactiveTextVisible>(desc);
}

Fini::Result MouseReactive::react(const FsmEvents::Update& event)
{
    if (game_.isPaused())
        return Fini::Result::unhandled();
    if (hideTimer_)
    {
        *hideTimer_ -= event.dt;
        // Strictly below zero: an update that lands on exactly zero keeps the remark for one more.
        if (*hideTimer_ < 0.0f)
            hide();
    }
    scene_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result MouseReactive::react(const FsmEvents::Render&)
{
    renderBubbleScene(*scene_);
    return Fini::Result::unhandled();
}

Fini::Result MouseReactive::react(const LocationBubbleEvents::ShowMouseReactiveText& event)
{
    postEvent(FsmEvents::Callbacks::ReactiveTextShown());
    const Vector2& mouse = root_.getMousePos();
    // Must come before the placing below, which needs the width and bounds of the new text.
    text_->setTextAndColor(StringBase::instance()->getString(event.textId), config_.font.color);
    // Pulled in whole between the screen's sides, below its top and above the
    // HUD bar; its glyphs reach above and below its place.
    const auto keep = [](float at, float low, float high) { return std::max(low, std::min(at, high)); };
    // The lower limit is applied last, so a text too wide for the screen keeps its start in view.
    // With a width of 200 the largest x is 1024 - 10 - 200 = 814.
    const float x = keep(std::trunc(mouse.x) + config_.mouseDisplace.x, edgeMargin,
                         float(scene_->getWidth()) - edgeMargin - text_->getWidth());
    float y = std::trunc(mouse.y) + config_.mouseDisplace.y;
    // With glyphs from 12 above to 6 below the place, y is kept from 10 + 12 = 22 to 700 - 10 - 6
    // = 684. Without valid bounds it stays where the mouse puts it.
    const Aabb drawn = text_->getDrawnBounds();
    if (drawn.isValid())
        y = keep(y, edgeMargin - drawn.min_.y,
                 std::min(hudBarTop, float(scene_->getHeight())) - edgeMargin - drawn.max_.y);
    text_->setPosition(Vector3(x, y, 0.0f));
    text_->setVisible(true);
    // Assigned, not added to, so a remark that replaces another gets the whole time.
    hideTimer_ = config_.showTime;
    return Fini::Result::handled();
}

Fini::Result MouseReactive::react(const LocationBubbleEvents::ForceHideAllBubbles&)
{
    hide();
    return Fini::Result::unhandled();
}

Fini::Result MouseReactive::react(const LocationBubbleEvents::IsReactiveTextVisible& event)
{
    // The caller's flag is left untouched when nothing shows, so it has to start out false.
    if (!hideTimer_)
        return Fini::Result::unhandled();
    *event.visible = true;
    return Fini::Result::handled();
}

void MouseReactive::hide()
{
    hideTimer_.reset();
    text_->setVisible(false);
}
}
