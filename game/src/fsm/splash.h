#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/system.h"

#include "engine/internals/sound/sound_stream_handle.h"

#include "engine/internals/engine/scene_node_animation_set.h"
#include "fini/state_impl.h"

#include <memory>

class Scene2d;

namespace FsmStates
{
// Shows one splash screen, an animated scene with an optional sound, until
// its animations end or the player presses a key or clicks; then the next
// splash, and the Game state after the last.
class Splash : public Fini::DefaultState<System, Splash, 0>, public SceneNodeAnimationSetCallback
{
public:
    struct Parameters
    {
        unsigned index = 0;
    };

    // Shows the next splash.
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    Splash();
    ~Splash() override;

    static void declare(Fini::StateDesc& desc);

    unsigned getIndex() const { return index_; }
    // The splash's sound as started on the effects thread; null when it has none.
    SoundStreamHandle getSound() const { return sound_; }

    void onAnimationFinished(AnimationSetInst<SceneNode>& instance, SceneNode& node) override;

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const EventContinue& event);

private:
    void show(const std::string& name);
    bool isLast() const { return index_ + 1 >= system_.getSplashCount(); }

    RootBase& root_;
    System& system_;
    unsigned index_ = 0;
    std::unique_ptr<Scene2d> scene_;
    SoundStreamHandle sound_;
    unsigned animatedNodes_ = 0;
};
}
