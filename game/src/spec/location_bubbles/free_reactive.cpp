/*
 * Floats remarks over the location as text nodes in a scene of its own. A show event puts a record
 * at the front of texts_ and raises the targets of the older ones; each unpaused Update then
 * moves, scales and fades the records toward what the events set, and drops those faded out.
 * Render draws the scene even during a pause. A record and its node end together through
 * removeText, after which references to that record are dead.
 */
#include "game/src/spec/location_bubbles/free_reactive.h"

#include "game/src/localization/string_base.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location_bubbles/bubble_scene.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/aabb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
const Fini::StateRegistration<FreeReactive> freeReactiveRegistration;

// Seconds; a stride's timer this close to its end has ended.
constexpr float timeEpsilon = 1e-4f;
}

// Members are initialised in the order the header declares them, so config_ has to stay ahead of
// defaultFont_, which reads its font path.
FreeReactive::FreeReactive()
    : config_(ancestor<Root>().getSpecConfig().commonReactives_), game_(ancestor<Game>()),
      scene_(createBubbleScene("scene_reactive_text")),
      defaultFont_(FontMan::instance()->getFont(config_.font.fontPath))
{
}

// Defined here because the header only forward-declares Scene2d, and unique_ptr needs the complete
// type to delete it.
FreeReactive::~FreeReactive() = default;

void FreeReactive::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<FreeReactive, FsmEvents::Update, FsmEvents::Render, LocationBubbleEvents::ShowFreeReactiveText,
                       LocationBubbleEvents::HideFreeReactiveText, LocationBubbleEvents::ForceHideAllBubbles,
                       LocationBubbleEvents::IsReactiveTextVisible>(desc);
}

Fini::Result FreeReactive::react(const FsmEvents::Update& event)
{
    if (!game_.isPaused())
    {
        updateTexts(event.dt);
        scene_->update(event.dt);
    }
    return Fini::Result::unhandled();
}

Fini::Result FreeReactive::react(const FsmEvents::Render&)
{
    renderBubbleScene(*scene_);
    return Fini::Result::unhandled();
}

Fini::Result FreeReactive::react(const LocationBubbleEvents::ShowFreeReactiveText& event)
{
    // Posted ahead of the duplicate test below, so a repeated remark that adds no text is still
    // reported as shown.
    postEvent(FsmEvents::Callbacks::ReactiveTextShown());
    // Written as a negation so that NaN is caught along with zero and negative values. updateWave
    // skips the wave under the same condition.
    if (!(config_.charactersOffsetFrequency > 0.0f))
        ORB_LOG_ERROR("FreeReactive: characters offset frequency %g is no wavelength; the text floats without a wave",
                      config_.charactersOffsetFrequency);
    const FontPtr font = event.font ? FontMan::instance()->getFont(*event.font) : defaultFont_;
    std::string text = StringBase::instance()->getString(event.textId);
    // The same remark is not stacked twice in a row.
    if (!texts_.empty() && texts_.front().text_ == text)
        return Fini::Result::handled();

    SceneTextEx* node = scene_->createTextEx(CrcString(""));
    scene_->getWorld().attachChild(*node);
    node->setFont(font);
    node->setDrawBorders(config_.font.drawBorder);
    node->setBorderColor(config_.font.borderColor);
    node->setWidth(config_.maxWidth);
    node->setAlignment(TAH_Left, node->getVertAlignment());
    node->setTextAndColor(text, config_.font.color);
    node->setAlpha(0.0f);
    node->setScale(0.0f);
    // A remark with a given place keeps the node's own pivot and is pulled onto the screen at
    // once, so it already fits before its first update.
    if (event.position)
        node->setPosition(onScreen(*node, *event.position));
    else
    {
        // Scales around its middle.
        const Vector2 half(roundToPixel(node->getWidth() * 0.5f), roundToPixel(node->getHeight() * 0.5f));
        // The pivot and the position move by the same half, which leaves the box's top left at the
        // start position. With a start x of 50 and a width of 300, the pivot is 150 and the
        // position 200.
        node->setPivot(half);
        node->setPosition(Vector3(config_.startPosition.x + half.x, config_.startPosition.y + half.y, 0.0f));
    }

    TextDesc desc;
    desc.text_ = std::move(text);
    desc.node_ = node;
    desc.hideDelay_ = event.hideDelay.value_or(config_.hidingDelay);
    // The timer runs from the show event, so the appearing time is added to keep the delay for the
    // fully shown text: 0.5 to appear and a delay of 3 start the fade after 3.5 seconds.
    desc.hideTimer_ = config_.appearingTime + desc.hideDelay_;
    desc.position_ = node->getPosition();
    texts_.push_front(std::move(desc));

    // Older texts give way by the new text's height, not their own. A height of 30 and a stride of
    // 10 push each of them by 40; two shows without an update between them leave the oldest with a
    // target of 80 and twice the stride time.
    const float push = node->getHeight() + config_.verticalStride;
    for (std::size_t count = 1; count < texts_.size(); ++count)
    {
        TextDesc& older = texts_[count];
        older.targetYAddition_ += push;
        older.yAdditionTimer_ += config_.strideTime;
        if (!older.hiding_ && count >= config_.maxVisible)
            older.hiding_ = true;
    }
    return Fini::Result::handled();
}

Fini::Result FreeReactive::react(const LocationBubbleEvents::HideFreeReactiveText& event)
{
    // Records are matched by their localized text. The search runs from the front, so of two equal
    // remarks the newer goes, at once and without a fade.
    const std::string text = StringBase::instance()->getString(event.textId);
    const auto found =
        std::find_if(texts_.begin(), texts_.end(), [&](const TextDesc& desc) { return desc.text_ == text; });
    if (found != texts_.end())
        removeText(std::size_t(found - texts_.begin()));
    return Fini::Result::handled();
}

Fini::Result FreeReactive::react(const LocationBubbleEvents::ForceHideAllBubbles&)
{
    while (!texts_.empty())
        removeText(0);
    return Fini::Result::handled();
}

Fini::Result FreeReactive::react(const LocationBubbleEvents::IsReactiveTextVisible& event)
{
    if (texts_.empty())
        return Fini::Result::unhandled();
    *event.visible = true;
    return Fini::Result::handled();
}

void FreeReactive::removeText(std::size_t index)
{
    // The scene owns the node, so it is marked for destruction, not deleted. The reference dies
    // with the erase; nothing may use it afterwards.
    TextDesc& desc = texts_[index];
    ORB_CHECK_AS(desc.node_, "it->node_");
    if (desc.node_)
        desc.node_->markForDestruction();
    texts_.erase(texts_.begin() + std::ptrdiff_t(index));
}

Vector3 FreeReactive::onScreen(const SceneTextEx& node, const Vector3& place) const
{
    // Bounds are taken at the largest scale the text can reach, so it need not shift as it grows.
    // With a scale of 1.5, a right bound of 200 and a width of 1024, x may be at most 1024 - 10 -
    // 300 = 714.
    const Aabb drawn = node.getDrawnBounds();
    if (!drawn.isValid())
        return place;
    // Scaling is about the node's place, so every side of the box moves out with the scale.
    const float scale = std::max(1.0f, config_.hidingFinalScale);
    Vector3 result = place;
    const float width = float(scene_->getWidth());
    const float height = float(scene_->getHeight());
    // A text too long for the screen keeps its start in view.
    const auto keep = [scale](float at, float low, float high, float side) {
        at = std::min(at, side - edgeMargin - high * scale);
        return std::max(at, edgeMargin - low * scale);
    };
    result.x = keep(place.x, drawn.min_.x, drawn.max_.x, width);
    result.y = keep(place.y, drawn.min_.y, drawn.max_.y, height);
    return result;
}

void FreeReactive::updateTexts(float dt)
{
    // Goes from the oldest to the newest because updateText may erase its record; the smaller
    // indexes still to visit stay right.
    for (std::size_t index = texts_.size(); index-- > 0;)
        updateText(index, dt);
}

void FreeReactive::updateText(std::size_t index, float dt)
{
    TextDesc& desc = texts_[index];
    SceneTextEx* node = desc.node_;
    ORB_CHECK_AS(node, "textDesc.node_");
    if (!node)
        return;
    if (desc.hiding_)
    {
        const float alpha = std::clamp(node->getAlpha() - dt / config_.hidingTime, 0.0f, 1.0f);
        node->setAlpha(alpha);
        if (alpha <= 0.0f)
        {
            removeText(index);
            return;
        }
    }
    // The fade step above has already run, so a timer that ends here sets the flag and alpha
    // starts to fall with the next update.
    if (desc.hideTimer_)
    {
        *desc.hideTimer_ -= dt;
        if (*desc.hideTimer_ <= 0.0f)
        {
            desc.hiding_ = true;
            desc.hideTimer_.reset();
        }
    }
    if (desc.yAddition_ != desc.targetYAddition_)
    {
        ORB_CHECK_AS(desc.yAdditionTimer_ > 0.0f, "textDesc.yAdditionTimer_ > 0.0");
        const float remaining = desc.targetYAddition_ - desc.yAddition_;
        desc.yAdditionTimer_ -= dt;
        // The last step lands on the target, whatever the sums of float times left over.
        if (desc.yAdditionTimer_ <= timeEpsilon)
        {
            desc.yAddition_ = desc.targetYAddition_;
            desc.yAdditionTimer_ = 0.0f;
        }
        else
        {
            // The timer was lowered above, so dt is added back to get the time before this step.
            // With 40 left to go, 0.4 seconds on the timer and a dt of 0.1, the step is 0.1 * 40 /
            // 0.4 = 10.
            const float step = dt * remaining / (desc.yAdditionTimer_ + dt);
            desc.yAddition_ = std::abs(step) >= std::abs(remaining) ? desc.targetYAddition_ : desc.yAddition_ + step;
        }
    }
    if (desc.floating_)
        updateWave(desc, dt);
    // Built anew from the base place and the push. The screen limit touches only the node, so
    // position_ drifts on while the text rests at an edge.
    node->setPosition(onScreen(*node, Vector3(desc.position_.x, desc.position_.y + desc.yAddition_, desc.position_.z)));

    float alpha = node->getAlpha();
    // Alpha and scale rise together. Until alpha is full the return below keeps the later scaling
    // out, and floating_ is set after the wave step, so drifting begins one update later.
    if (!desc.hiding_ && alpha < 1.0f)
    {
        alpha = std::clamp(alpha + dt / config_.appearingTime, 0.0f, 1.0f);
        node->setAlpha(alpha);
        node->setScale(std::clamp(node->getScale() + dt / config_.appearingTime, 0.0f, 1.0f));
        if (alpha < 1.0f)
            return;
        desc.floating_ = true;
    }
    // A script's negative delay may leave no time to scale over.
    const float scaleTime = config_.hidingTime + desc.hideDelay_;
    if (scaleTime > 0.0f)
    {
        // Scaling runs from full appearance to the end of the fade. A final scale of 1.4, a delay
        // of 1.5 and a hiding time of 0.5 give 0.4 / 2 = 0.2 a second.
        const float rate = (config_.hidingFinalScale - 1.0f) / scaleTime;
        node->setScale(std::clamp(node->getScale() + dt * rate, 0.0f, std::max(1.0f, config_.hidingFinalScale)));
    }
}

void FreeReactive::updateWave(TextDesc& desc, float dt)
{
    desc.position_ += Vector3(config_.velocity.x * dt, config_.velocity.y * dt, 0.0f);
    desc.phase_ += dt * config_.charactersOffsetSpeedX;
    if (desc.waveFactor_ < 1.0f)
        desc.waveFactor_ = std::min(1.0f, desc.waveFactor_ + dt / config_.charactersOffsetStartTime);
    // The drift above goes on even when there is no usable wavelength to divide by.
    if (!(config_.charactersOffsetFrequency > 0.0f))
        return;
    SceneTextEx& node = *desc.node_;
    // A character is a quad of the text's mesh.
    const auto count = unsigned(node.getCharacterAlphas().size());
    const float width = node.getWidth();
    // The configured frequency serves as a wavelength: at 100, a character 50 along the line is
    // half a wave, or pi, ahead of the first.
    const float angular = 2.0f * std::numbers::pi_v<float> / config_.charactersOffsetFrequency;
    const float amplitude = config_.charactersOffsetAmplitude * desc.waveFactor_;
    for (unsigned i = 0; i < count; ++i)
    {
        const float along = width * float(i) / float(count);
        node.setCharacterOffset(i, Vector3(0.0f, std::sin(angular * (along + desc.phase_)) * amplitude, 0.0f));
    }
}
}
