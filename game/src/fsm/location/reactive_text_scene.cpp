/*
 * Keeps one text node in a private scene and draws it over the location for a limited time. A call
 * to show sets font, text and place and starts the countdown, update runs it down and hides the
 * text when it is used up, and render draws only while the text is visible. The node's own visible
 * flag is the sole record of whether the text is shown.
 */
#include "game/src/fsm/location/reactive_text_scene.h"

#include "game/src/fsm/root_base.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_text.h"

#include <algorithm>

namespace FsmStates::LocationStates
{
namespace
{
constexpr std::uint32_t reactiveTextDepthClear = 2;
}

const MouseReactivesConfig& ReactiveTextScene::settingsOf(const RootBase& root)
{
    // Static because the constructor keeps only a reference to its settings, so the defaults must
    // outlive this call.
    static const MouseReactivesConfig defaults;
    const auto* product = dynamic_cast<const SpecFsmConfig*>(&root.getConfig());
    return product ? product->mouseReactives_ : defaults;
}

ReactiveTextScene::ReactiveTextScene(const MouseReactivesConfig& settings)
    : settings_(settings), configuredFont_(FontMan::instance()->getFont(settings.font.fontPath)),
      scene_(std::make_unique<Scene2d>("", 1024, 768)), text_(scene_->createText(CrcString("")))
{
    scene_->getWorld().attachChild(*text_);
    text_->setFont(configuredFont_);
    text_->setVisible(false);
    text_->setBorderColor(settings.font.borderColor);
    text_->setDrawBorders(settings.font.drawBorder);
}

ReactiveTextScene::~ReactiveTextScene() = default;

void ReactiveTextScene::show(const std::string& utf8Text, const Vector2& position, float seconds,
                             const std::optional<std::string>& font)
{
    // Set on each call, so a font named for one text does not stay for the next, and set before
    // the bounds are measured below.
    text_->setFont(font ? FontMan::instance()->getFont(*font) : configuredFont_);
    text_->setTextAndColor(utf8Text, settings_.font.color);
    // Near an edge the text moves in, so that it is read whole; one larger than
    // the screen starts at its left or top.
    Vector3 place(position.x, position.y, 0.0f);
    // A text drawn from 0 to 200 and asked for at x = 900 moves to min(900, 1024 - 200) = 824. One
    // 1100 wide gets -76 from the min, and the max brings it back to 0.
    if (const Aabb drawn = text_->getDrawnBounds(); drawn.isValid())
    {
        place.x = std::max(-drawn.min_.x, std::min(place.x, float(scene_->getWidth()) - drawn.max_.x));
        place.y = std::max(-drawn.min_.y, std::min(place.y, float(scene_->getHeight()) - drawn.max_.y));
    }
    text_->setPosition(place);
    text_->setVisible(true);
    timeLeft_ = seconds;
}

void ReactiveTextScene::hide()
{
    text_->setVisible(false);
    timeLeft_ = 0.0f;
}

bool ReactiveTextScene::isShown() const
{
    return text_->isVisible();
}

void ReactiveTextScene::update(float dt)
{
    if (isShown())
    {
        // A display time of 0 or less still leaves the text visible until the next update.
        timeLeft_ -= dt;
        if (timeLeft_ <= 0.0f)
            hide();
    }
    scene_->update(dt);
}

void ReactiveTextScene::render() const
{
    // Its scene holds the text alone: hidden, there is nothing to clear for.
    if (!isShown())
        return;
    // Over whatever the location drew, whatever its depth.
    RenderSystem::instance()->clear(reactiveTextDepthClear, 0, 1.0f, std::nullopt);
    if (SceneCamera* camera = scene_->getCamera())
        camera->render(1.0f);
}
}
