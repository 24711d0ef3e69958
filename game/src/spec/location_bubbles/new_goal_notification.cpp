/*
 * Queues new goals and shows them one at a time beside a header that they share. A show event
 * appends a record; the front record alone is laid out, faded in, timed and faded out by
 * updateTexts. When it is gone the next goal is laid out with the header reset to nothing, or,
 * with the queue empty, the journal effect is posted. The header has no record of its own, so its
 * alpha and scale have to be handled along with the front goal's.
 */
#include "game/src/spec/location_bubbles/new_goal_notification.h"

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/localization/string_base.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location_bubbles/bubble_scene.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <array>

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
const Fini::StateRegistration<NewGoalNotification> newGoalNotificationRegistration;

void applyFont(SceneText& node, const TextFontConfig& font)
{
    node.setFont(FontMan::instance()->getFont(font.fontPath));
    node.setDrawBorders(font.drawBorder);
    node.setBorderColor(font.borderColor);
}
}

NewGoalNotification::NewGoalNotification()
    : config_(ancestor<Root>().getSpecConfig().newGoalNotifications_),
      journalUpdateVfx_(ancestor<Root>().getSpecConfig().journalUpdateVfx_), game_(ancestor<Game>()),
      scene_(createBubbleScene("scene_new_goal_notification")),
      header_(scene_->createText(CrcString("new_goal_header")))
{
    scene_->getWorld().attachChild(*header_);
    // The text is set once here. Font and colour follow with each show event, before the header is
    // first laid out.
    header_->setText(StringBase::instance()->getString(CrcString(headerTextId)));
    header_->setAlpha(0.0f);
    header_->setScale(0.0f);
}

NewGoalNotification::~NewGoalNotification() = default;

void NewGoalNotification::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<NewGoalNotification, FsmEvents::Update, FsmEvents::Render, FsmEvents::MouseEvent,
                       FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip,
                       LocationBubbleEvents::ShowNewGoalNotification,
                       LocationBubbleEvents::HideCurrentNewGoalNotification>(desc);
}

Fini::Result NewGoalNotification::react(const FsmEvents::Update& event)
{
    if (!game_.isPaused())
    {
        updateTexts(event.dt);
        scene_->update(event.dt);
    }
    return Fini::Result::unhandled();
}

Fini::Result NewGoalNotification::react(const FsmEvents::Render&)
{
    renderBubbleScene(*scene_);
    return Fini::Result::unhandled();
}

Fini::Result NewGoalNotification::react(const FsmEvents::MouseEvent&)
{
    return Fini::Result::unhandled();
}

Fini::Result NewGoalNotification::react(const FsmEvents::UpdateCursor&)
{
    return Fini::Result::unhandled();
}

Fini::Result NewGoalNotification::react(const FsmEvents::UpdateCursorTooltip&)
{
    return Fini::Result::unhandled();
}

Fini::Result NewGoalNotification::react(const LocationBubbleEvents::ShowNewGoalNotification& event)
{
    postEvent(FsmEvents::Callbacks::ReactiveTextShown());
    applyFont(*header_, config_.header.font);
    header_->setColor(config_.header.font.color);
    std::string text = StringBase::instance()->getString(event.textId);
    // Compared with the goal on screen, not with those waiting. The event posted above goes out
    // either way.
    if (!texts_.empty() && texts_.front().text_ == text)
        return Fini::Result::handled();

    SceneText* node = scene_->createText(CrcString(""));
    scene_->getWorld().attachChild(*node);
    applyFont(*node, config_.name.font);
    node->setTextAndColor(text, config_.name.font.color);
    node->setAlpha(0.0f);
    node->setScale(0.0f);

    TextDesc desc;
    desc.text_ = std::move(text);
    desc.node_ = node;
    // Set on arrival but counted down only at the front of the queue, so time spent waiting costs
    // a goal nothing.
    desc.hideTimer_ = config_.appearingTime + config_.hidingDelay;
    texts_.push_back(std::move(desc));
    // A goal that arrives behind another must not be laid out yet, since that would move the
    // header under the one on screen. The reset also clears the scale the header kept from an
    // earlier fade.
    if (texts_.size() == 1)
    {
        layOutCurrentGoal();
        setAlphaAndScale(0.0f, 0.0f);
    }
    return Fini::Result::handled();
}

Fini::Result NewGoalNotification::react(const LocationBubbleEvents::HideCurrentNewGoalNotification&)
{
    // An empty timer means the goal is hiding already, and startHideCurrentGoal expects one that
    // is set.
    if (!texts_.empty() && texts_.front().hideTimer_)
        startHideCurrentGoal();
    return Fini::Result::handled();
}

void NewGoalNotification::startHideCurrentGoal()
{
    ORB_CHECK(!texts_.empty());
    if (texts_.empty())
        return;
    TextDesc& desc = texts_.front();
    ORB_CHECK_AS(desc.hideTimer_, "textDesc.hideTimer_");
    desc.hiding_ = true;
    // Clearing the timer keeps updateTexts from starting the hide a second time.
    desc.hideTimer_.reset();
}

void NewGoalNotification::layOutCurrentGoal()
{
    SceneText& name = *texts_.front().node_;
    // Sizes follow the fonts set since the last frame.
    header_->refresh();
    name.refresh();
    // With a header of 100, a name of 200 and a gap of 20 the total is 320. Around a centre of 512
    // the header starts at 352 and the name at 512 - 160 + 100 + 20 = 472.
    const float total = name.getWidth() + header_->getWidth() + config_.headerToNameOffsetX;
    const float headerLeft = roundToPixel(config_.center.x - total * 0.5f);
    const float nameLeft =
        roundToPixel(config_.center.x - total * 0.5f + header_->getWidth() + config_.headerToNameOffsetX);
    const float headerTop = roundToPixel(config_.center.y - header_->getHeight() * 0.5f);
    const float nameTop = roundToPixel(config_.center.y - name.getHeight() * 0.5f);
    placeText(*header_, config_.header, headerLeft, headerTop);
    placeText(name, config_.name, nameLeft, nameTop);
}

void NewGoalNotification::placeText(SceneText& node, const NotificationTextConfig& block, float left, float top)
{
    // The ascent moves the place from the top of the line down to its baseline; a node without a
    // font gets none.
    const float ascent = node.getFont() ? node.getFont()->getAscender() : 0.0f;
    // Around the centre, so both scale about one point.
    node.setPosition(
        Vector3(roundToPixel(config_.center.x), roundToPixel(config_.center.y + block.offsetY + ascent), 0.0f));
    // The pivot is the way from the block's corner to the centre. For a centre of 512, a left of
    // 352 gives 160 and a left of 472 gives 40, so both nodes sit at the same x and still lie side
    // by side.
    node.setPivot(Vector2(config_.center.x - left, config_.center.y - top));
}

void NewGoalNotification::setAlphaAndScale(float alpha, std::optional<float> scale)
{
    // Reads the front record, so the queue must not be empty. Without a scale the nodes keep the
    // one they have.
    for (SceneText* node : {header_, texts_.front().node_})
    {
        node->setAlpha(alpha);
        if (scale)
            node->setScale(*scale);
    }
}

void NewGoalNotification::updateTexts(float dt)
{
    if (texts_.empty())
        return;
    TextDesc& desc = texts_.front();
    SceneText* node = desc.node_;
    ORB_CHECK_AS(node, "textDesc.node_");
    if (!node)
        return;
    // Read before this update changes it; the fade and the test for appearing further down both
    // start from this value.
    float alpha = node->getAlpha();
    if (desc.hiding_)
    {
        // Linear: a hiding time of 0.5 and a dt of 0.05 take 0.1 off each update. The header is
        // given the name's alpha, so the two vanish together.
        alpha = std::clamp(alpha - dt / config_.hidingTime, 0.0f, 1.0f);
        setAlphaAndScale(alpha, std::nullopt);
        if (alpha <= 0.0f)
        {
            // The node goes before its record, which holds the pointer to it. The return below is
            // needed because desc refers to the popped record.
            node->markForDestruction();
            texts_.pop_front();
            if (!texts_.empty())
            {
                layOutCurrentGoal();
                // The header shrank with the goal before; it comes up with the next one.
                setAlphaAndScale(0.0f, 0.0f);
            }
            else
                postEvent(HudEvents::PlayNewGoalVfx(
                    std::array<float, 2>{journalUpdateVfx_.startPosition.x, journalUpdateVfx_.startPosition.y}));
            return;
        }
    }
    // An active tutorial step stops just this countdown. Appearing goes on, and so does a fade
    // that has begun.
    if (desc.hideTimer_ && !game_.getModel().getTutorial().getActive())
    {
        *desc.hideTimer_ -= dt;
        if (*desc.hideTimer_ <= 0.0f)
            startHideCurrentGoal();
    }
    // Each node steps from its own alpha and scale; the two stay level because both were set to
    // zero when the goal came to the front.
    if (!desc.hiding_ && alpha < 1.0f)
        for (SceneText* shown : {header_, node})
        {
            shown->setAlpha(std::clamp(shown->getAlpha() + dt / config_.appearingTime, 0.0f, 1.0f));
            shown->setScale(std::clamp(shown->getScale() + dt / config_.appearingTime, 0.0f, 1.0f));
        }
    if (desc.hiding_)
    {
        // The scale moves from 1 toward the final one while the goal hides. A final scale of 1.4
        // over 0.5 seconds gives 0.8 a second, and a final scale below zero stops at zero.
        const float rate = (config_.hidingFinalScale - 1.0f) / (config_.hidingTime + desc.extraHidingTime_);
        for (SceneText* shown : {header_, node})
            shown->setScale(std::clamp(shown->getScale() + dt * rate, 0.0f, std::max(1.0f, config_.hidingFinalScale)));
    }
}
}
