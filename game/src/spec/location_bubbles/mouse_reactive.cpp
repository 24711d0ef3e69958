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

#include <cmath>

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
const Fini::StateRegistration<MouseReactive> mouseReactiveRegistration;
}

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
    text_->setTextAndColor(StringBase::instance()->getString(event.textId), config_.font.color);
    float x = std::trunc(mouse.x) + config_.mouseDisplace.x;
    const float y = std::trunc(mouse.y) + config_.mouseDisplace.y;
    // Pulled in sideways only, so the line is read whole; its height stays as placed.
    const float width = text_->getWidth();
    if (x < edgeMargin)
        x = edgeMargin;
    else if (x + width + edgeMargin > float(scene_->getWidth()))
        x = float(scene_->getWidth()) - width - edgeMargin;
    text_->setPosition(Vector3(x, y, 0.0f));
    text_->setVisible(true);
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
