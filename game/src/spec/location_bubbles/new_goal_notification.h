#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/bubbles.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/spec_config_records.h"

#include "fini/state_impl.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

class Scene2d;
class SceneText;

namespace FsmStates
{
class Game;
}

namespace FsmStates::LocationStates::BubbleStates
{
// The banner announcing a new goal in the middle of the screen: a header and
// the goal's name side by side, one goal after the other. The goal on screen
// waits while a tutorial step is active. After the last one the journal
// button is asked to fly its new-goal effect.
class NewGoalNotification : public Fini::DefaultState<Bubbles, NewGoalNotification, 3>
{
public:
    static constexpr const char* headerTextId = "game/messages/new_goal";

    struct TextDesc
    {
        std::string text_;
        SceneText* node_ = nullptr; // owned by the scene
        float extraHidingTime_ = 0.0f;
        bool hiding_ = false;
        std::optional<float> hideTimer_;
    };

    NewGoalNotification();
    ~NewGoalNotification() override;

    static void declare(Fini::StateDesc& desc);

    // In arrival order; the front one is on screen.
    const std::deque<TextDesc>& getTexts() const { return texts_; }
    const SceneText& getHeader() const { return *header_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const LocationBubbleEvents::ShowNewGoalNotification& event);
    Fini::Result react(const LocationBubbleEvents::HideCurrentNewGoalNotification& event);

private:
    void updateTexts(float dt);
    void startHideCurrentGoal();
    // Places the header and the front goal side by side around the centre.
    void layOutCurrentGoal();
    void placeText(SceneText& node, const NotificationTextConfig& block, float left, float top);
    void setAlphaAndScale(float alpha, std::optional<float> scale);

    const NewGoalNotificationConfig& config_;
    const FlyVfxConfig& journalUpdateVfx_;
    const Game& game_;
    std::unique_ptr<Scene2d> scene_;
    SceneText* header_;
    std::deque<TextDesc> texts_;
};
}
