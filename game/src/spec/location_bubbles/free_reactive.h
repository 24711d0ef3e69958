#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/bubbles.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/spec_config_records.h"

#include "engine/internals/engine/font.h"
#include "fini/state_impl.h"
#include "engine/internals/math/vector3.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

class Scene2d;
class SceneTextEx;

namespace FsmStates
{
class Game;
}

namespace FsmStates::LocationStates::BubbleStates
{
// The remarks floating over the location: a column of texts, newest on top,
// that appear, drift with a wave along their characters and fade out. At
// most the configured number stay up; older ones fade at once.
class FreeReactive : public Fini::DefaultState<Bubbles, FreeReactive, 1>
{
public:
    struct TextDesc
    {
        std::string text_;
        SceneTextEx* node_ = nullptr; // owned by the scene
        float phase_ = 0.0f;
        float waveFactor_ = 0.0f;
        bool floating_ = false;
        bool hiding_ = false;
        float hideDelay_ = 0.0f;
        std::optional<float> hideTimer_;
        Vector3 position_;
        float yAddition_ = 0.0f;
        float targetYAddition_ = 0.0f;
        float yAdditionTimer_ = 0.0f;
    };

    // Logical pixels kept free between a remark and the sides of the screen.
    static constexpr float edgeMargin = 10.0f;

    FreeReactive();
    ~FreeReactive() override;

    static void declare(Fini::StateDesc& desc);

    // Newest first.
    const std::deque<TextDesc>& getTexts() const { return texts_; }
    const ReactiveTextsConfig& getConfig() const { return config_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const LocationBubbleEvents::ShowFreeReactiveText& event);
    Fini::Result react(const LocationBubbleEvents::HideFreeReactiveText& event);
    Fini::Result react(const LocationBubbleEvents::ForceHideAllBubbles& event);
    Fini::Result react(const LocationBubbleEvents::IsReactiveTextVisible& event);

private:
    void updateTexts(float dt);
    // Erases the text once it faded out.
    void updateText(std::size_t index, float dt);
    void updateWave(TextDesc& desc, float dt);
    void removeText(std::size_t index);
    // The place nearest to the one asked for at which the text, at the
    // largest scale it reaches, lies whole on the screen.
    Vector3 onScreen(const SceneTextEx& node, const Vector3& place) const;

    const ReactiveTextsConfig& config_;
    const Game& game_;
    std::unique_ptr<Scene2d> scene_;
    FontPtr defaultFont_;
    std::deque<TextDesc> texts_;
};
}
