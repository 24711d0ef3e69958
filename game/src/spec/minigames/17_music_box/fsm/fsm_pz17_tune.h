#pragma once

#include "game/src/fsm/fsm_transiter.h"
#include "game/src/spec/minigames/17_music_box/fsm/fsm_pz17.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "fini/event.h"
#include "fini/state_impl.h"

#include <memory>

namespace FsmStates::LocationStates::Puzzles::MusicBox
{
// The coin going into the slot or thrown out; the state after it follows
// once the animation ends (at once without the animated object).
class CoinAnim : public Fini::State<Active, CoinAnim, 0>, public SceneNodeAnimationSetCallback
{
public:
    struct Parameters
    {
        std::shared_ptr<FsmTransiter> next;
        AnimationSetMan::SetPtr animation;
    };
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    CoinAnim();
    ~CoinAnim() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventContinue& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);

    void onAnimationFinished(SceneNodeAnimationSetInst& instance, SceneNode& node) override;

private:
    Puzzle& puzzle_;
    Parameters parameters_;
};

// The box plays the tune on its keys.
class Listen : public Fini::State<Active, Listen, 0>
{
public:
    struct EventGotoPlay : Fini::EventTyped<EventGotoPlay>
    {
    };

    Listen();
    ~Listen() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const EventGotoPlay& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

private:
    Puzzle& puzzle_;
    Gamecore::Puzzles::MusicBox::TunePlayback playback_;
};

// Waits for a key to be pressed.
class Play : public Fini::State<Active, Play, 0>
{
public:
    Play();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const HudEvents::HintRequested& event);

private:
    Puzzle& puzzle_;
};

// A key held down: its note is judged when the button comes up, wherever,
// or when the cursor leaves the window.
class PlayTone : public Fini::State<Active, PlayTone, 0>
{
public:
    struct Parameters
    {
        unsigned key = 0;
    };

    PlayTone();
    ~PlayTone() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);

    bool isHeld() const { return held_; }

private:
    Puzzle& puzzle_;
    unsigned key_;
    bool held_ = true;
};

// Queues the coin's animation of that name, followed by the state of next.
Fini::Result startCoinAnimation(Fini::StateBase& from, const char* animation, std::shared_ptr<FsmTransiter> next);
}
