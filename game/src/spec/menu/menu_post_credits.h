#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/spec/menu/menu_active.h"

#include "fini/state_impl.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/sound/sound_stream_handle.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <optional>
#include <vector>

class MusicPlayer;
class Scene2d;
class SceneNode;
class SceneObject2d;
class SceneTextEx;

namespace FsmStates::MenuStates::ActiveStates
{
// The short scene after the credits of a completed game: a lamp and its rays
// light up, Olvard fades in and says his line while it types itself in, then
// the screen fades out, the game goes back to the main-menu game and the menu
// waits for it. The menu music is silent meanwhile and starts over after.
class PostCredits : public Fini::State<Active, PostCredits, 0>
{
public:
    static constexpr const char* sceneFile = "menu/post_credits/scene.xml";
    static constexpr const char* voice = "sound/vo/brackenmoore/olvard087.ogg";
    static constexpr const char* characterAnimation = "/menu/post_credits/olvard";
    static constexpr float raysDelay = 1.05f;
    static constexpr float characterDelay = 1.25f;

    // The fader covers the screen.
    struct EventGotoLoadingWait : Fini::EventTyped<EventGotoLoadingWait>
    {
    };

    PostCredits();
    ~PostCredits() override;

    static void declare(Fini::StateDesc& desc);

    Scene2d& getScene() const { return *scene_; }
    // The voice while the effects thread holds it; none once it has ended.
    SoundStreamHandle getVoice() const { return voiceStream_; }
    bool isLeaving() const { return faderFade_.target_.x == 1.0f; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const Events::RenderActive& event);
    Fini::Result react(const EventGotoLoadingWait& event);

private:
    bool isPaused() const;
    void syncVoicePause(bool paused);
    void noteVoiceEnd();
    void stepCharacter(float dt);
    void startSpeechWhenShown();
    void stepRays(float dt);
    void stepLeaving(float dt);
    void stepFlicker(float dt);
    bool isSpeechTyping() const;

    RootBase& root_;
    std::unique_ptr<Scene2d> scene_;
    SceneObject2d* lamp_ = nullptr;
    SceneObject2d* character_ = nullptr;
    std::optional<float> characterTimer_ = characterDelay;
    ValueChanger<Vector1> characterFade_{Vector1(0.0f), Vector1(0.0f), 2.0f};
    std::vector<SceneNode*> rays_;
    std::optional<float> raysTimer_ = raysDelay;
    ValueChanger<Vector1> raysFade_{Vector1(0.0f), Vector1(0.0f), 5.0f};
    std::vector<SceneObject2d*> panelGlows_;
    ValueChanger<Vector1> flicker_{Vector1(1.0f), Vector1(1.0f), 1.0f};
    SceneTextEx* speech_ = nullptr;
    SceneObject2d* fader_ = nullptr;
    ValueChanger<Vector1> faderFade_{Vector1(0.0f), Vector1(0.0f), 1.0f};
    // Cleared as soon as the effects thread lets go of the ended voice, so
    // that the screen never stops or pauses a stream that is no longer its own.
    SoundStreamHandle voiceStream_;
    bool voiceEnded_ = false;
    boost::intrusive_ptr<MusicPlayer> musicPlayer_;
};
}
