#pragma once

#include "engine/internals/engine/font.h"
#include "engine/internals/math/vector2.h"
#include "game/src/spec/spec_config_records.h"

#include <memory>
#include <optional>
#include <string>

class Scene2d;
class SceneText;

namespace FsmStates
{
class RootBase;
}

namespace FsmStates::LocationStates
{
// A 1024 by 768 scene of one text node in the look of the reactive-text
// settings: their font, border flag and border colour. The text is hidden
// until shown and hides again when its display time has run out.
class ReactiveTextScene
{
public:
    // The product root's settings; the defaults under any other root.
    static const MouseReactivesConfig& settingsOf(const RootBase& root);

    explicit ReactiveTextScene(const MouseReactivesConfig& settings);
    ~ReactiveTextScene();
    ReactiveTextScene(const ReactiveTextScene&) = delete;
    ReactiveTextScene& operator=(const ReactiveTextScene&) = delete;

    // The text's top left at position, for seconds; a font named here
    // replaces the configured one for this text only.
    void show(const std::string& utf8Text, const Vector2& position, float seconds,
              const std::optional<std::string>& font = std::nullopt);
    void hide();
    bool isShown() const;

    // Counts the display time down and advances the scene.
    void update(float dt);
    void render() const;

    SceneText& getText() const { return *text_; }
    float getTimeLeft() const { return timeLeft_; }

private:
    const MouseReactivesConfig& settings_;
    FontPtr configuredFont_;
    std::unique_ptr<Scene2d> scene_;
    SceneText* text_;
    float timeLeft_ = 0.0f;
};
}
