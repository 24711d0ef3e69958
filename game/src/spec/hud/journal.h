#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/journal_base.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "game/src/spec/hud/held_sounds.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/hud/journal_goal_vfx.h"

#include "engine/internals/animation/animation_set.h"
#include "fini/ex/state_impl.h"

#include <list>
#include <memory>
#include <optional>

class Scene2d;
class SceneNode;
struct FlyVfxConfig;

namespace Gamecore
{
class Journal;
}

namespace Gui
{
class RenderableWidget;
class Widget;
}

namespace FsmStates
{
class Game;
class Root;
}

namespace FsmStates::HudStates
{
// The product's journal button: its hover highlight and sound, the burst of
// a click, the glow of unread news, the new-goal effect flying into it and
// the new-story-note animation on it. It hands the journal's queued new
// goals to the location's banner and turns the journal's update request
// into a new-goal effect.
class Journal : public Fini::Ex::DefaultState<Hud, Journal, 1, JournalBase>, public AnimationSetCallback<SceneNode>
{
public:
    // The button's place on the 1024 by 768 screen.
    static constexpr Vector2 buttonPosition{963.0f, 704.0f};
    static constexpr float unreadGlowSpeed = 3.0f; // per second

    Journal();
    ~Journal() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::PlayNewGoalVfx& event);
    Fini::Result react(const HudEvents::PlayNewStoryNoteVfx& event);
    Fini::Result react(const HudEvents::Render& event);

    void onJournalButtonMouseEnter() override;
    void onJournalButtonMouseLeave() override;
    void onAnimationFinished(AnimationSetInst<SceneNode>& instance, SceneNode& node) override;

    const std::list<JournalGoalVfx>& getGoalEffects() const { return goalEffects_; }
    bool hasPendingGoalVfx() const { return pendingGoalVfx_.has_value(); }
    bool isStoryVfxRequested() const { return needPlayStoryVfx_; }
    bool isStoryVfxPlaying() const { return playingStoryVfx_; }
    float getUnreadGlow() const { return unreadGlow_.current_.x; }

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
    void update(float dt) override;
    void postUpdate(float dt) override;
    std::unique_ptr<Gamecore::ReversibleAnimation> createHider() override;
    void onJournalOpenChanged(bool byClick) override;

private:
    Gamecore::Journal& journal() const;
    // Unless a remark and a non-repeatable tooltip both show.
    void postNewGoals();
    void playGoalVfx(const HudEvents::PlayNewGoalVfx& event);
    void advanceGoalEffects(float dt);
    void startStoryVfx();
    void stepUnreadGlow(float dt);
    bool isHiderAtStart() const;

    Root& root_;
    Game& game_;
    const FlyVfxConfig& updateConfig_;
    HeldSounds sounds_;
    std::unique_ptr<Gamecore::ReversibleAnimation> hoverAnim_;
    bool hovered_ = false;
    std::unique_ptr<Scene2d> effectScene_;
    std::list<JournalGoalVfx> goalEffects_;
    Gui::RenderableWidget* widgetStoryVfx_ = nullptr;
    Gui::Widget* unreadFxWidget_ = nullptr;
    std::optional<HudEvents::PlayNewGoalVfx> pendingGoalVfx_;
    bool needPlayStoryVfx_ = false;
    bool playingStoryVfx_ = false;
    ValueChanger<Vector1> unreadGlow_{Vector1(0.0f), Vector1(0.0f), unreadGlowSpeed};
};
}
