/*
 * Plays a scene in which a character fades in, speaks a voiced line and the picture then fades
 * out. Update advances it in steps: timers start the fades, the finished character fade releases
 * the text and the voice, and the end of the voice or a click starts the fade that posts
 * EventGotoLoadingWait. While the screen is paused the steps stand still and the voice is held
 * with them.
 */
#include "game/src/spec/menu/menu_post_credits.h"

#include "game/src/fsm/game_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/helpers/scene_loader.h"
#include "game/src/snd/music_player.h"
#include "game/src/spec/menu/menu_loading_wait.h"
#include "game/src/spec/menu/menu_screen_gui.h"
#include "game/src/spec/root.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/random_lightning.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/tinyxml_ext/crc_string.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<PostCredits> postCreditsRegistration;

const CrcString lampName("lamp");
const CrcString rayName("ray");
const CrcString characterName("olvard");
const CrcString panelGlowName("panel_glow");
const CrcString speechName("olvard_speech");
const CrcString faderName("fader");
const CrcString characterAnimationKey(PostCredits::characterAnimation);

// A damaged scene file leaves what was built before the fault: every node
// the screen misses is then logged and its steps skipped.
std::unique_ptr<Scene2d> loadScene(RenderWnd& window)
{
    auto scene = std::make_unique<Scene2d>("post_credits", window);
    try
    {
        Helpers::loadSceneFromXml(*scene, PostCredits::sceneFile);
    }
    catch (const TiXmlExt::Exception&)
    {
        ORB_LOG_ERROR("PostCredits: scene \"%s\" could not be loaded", PostCredits::sceneFile);
    }
    return scene;
}

bool reached(const ValueChanger<Vector1>& changer)
{
    return changer.isFinished(0.0f);
}

void setTarget(ValueChanger<Vector1>& changer, float target)
{
    changer.setTarget(Vector1(target), false);
}
}

PostCredits::PostCredits() : root_(ancestor<Root>()), scene_(loadScene(root_.getRenderWnd()))
{
    SceneNode& world = scene_->getWorld();
    // Any of these pointers may be null, so each later use tests for it.
    character_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(characterName, world);
    speech_ = Helpers::getSceneNodeSoftChecked<SceneTextEx>(speechName, world);
    fader_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(faderName, world);

    // With no playlist of its own it keeps the menu's music silent.
    musicPlayer_ = new MusicPlayer(root_.getMusicThread(), 0.0f);
    // Stays pushed until the destructor pops it; the two calls must remain a pair or the menu
    // music would stay silent.
    root_.pushMusicPlaylist(musicPlayer_);

    lamp_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(lampName, world);
    world.findAllNodes(rayName, rays_);
    std::vector<SceneNode*> glows;
    world.findAllNodes(panelGlowName, glows);
    for (SceneNode* node : glows)
    {
        // The search returns plain nodes, but the glows need setAlphaBase(). A node of another
        // type is reported and left out. The rays are only scaled and dimmed, so they stay plain
        // nodes.
        auto* glow = dynamic_cast<SceneObject2d*>(node);
        ORB_CHECK(glow);
        if (glow)
            panelGlows_.push_back(glow);
    }
}

PostCredits::~PostCredits()
{
    // The silent playlist has to go before the menu music is asked to restart. A voice still
    // speaking is then stopped as well.
    root_.popMusicPlaylist(musicPlayer_);
    postEvent(Events::RestartMenuMusic());
    if (voiceStream_)
        root_.getSoundFxThread().stopSound(voiceStream_, 0.1f);
}

void PostCredits::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PostCredits, FsmEvents::Update, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent,
                       FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip, Events::RenderActive,
                       EventGotoLoadingWait>(desc);
}

bool PostCredits::isPaused() const
{
    return root_.getConfig().autoPauseEnabled_ && !root_.isActive();
}

// Needs speech_ to be set; the callers test it before they ask. Text held paused before its first
// letter counts as typing too, which startSpeechWhenShown() relies on.
bool PostCredits::isSpeechTyping() const
{
    return speech_->isFadingIn() || speech_->isFadingOut();
}

void PostCredits::noteVoiceEnd()
{
    // The end of the voice is found by polling: a handle is held but the thread no longer has the
    // sound. Before the voice starts the handle is null, so voiceEnded_ cannot be set too early.
    if (voiceStream_ && !root_.getSoundFxThread().hasSound(voiceStream_))
    {
        voiceStream_ = nullptr;
        voiceEnded_ = true;
    }
}

void PostCredits::syncVoicePause(bool paused)
{
    if (!voiceStream_)
        return;
    SoundThread& effects = root_.getSoundFxThread();
    // Starts out equal to the wanted state, so if the callback does not run, no pause or unpause
    // follows. The comparison also avoids repeating the call on every frame.
    bool streamPaused = paused;
    effects.useSound(voiceStream_, [&](SoundStream& stream) { streamPaused = stream.isPaused(); });
    if (streamPaused != paused)
        paused ? effects.pauseSound(voiceStream_) : effects.unpauseSound(voiceStream_);
}

void PostCredits::stepCharacter(float dt)
{
    // Resetting the timer makes this step run once; from then on the fade has its target and needs
    // no timer.
    if (characterTimer_)
    {
        *characterTimer_ -= dt;
        if (*characterTimer_ <= 0.0f)
        {
            characterTimer_.reset();
            setTarget(characterFade_, 1.0f);
            if (character_)
                character_->setVisible(true);
        }
    }
    if (raysTimer_)
    {
        *raysTimer_ -= dt;
        if (*raysTimer_ <= 0.0f)
        {
            raysTimer_.reset();
            setTarget(raysFade_, 1.0f);
        }
    }
    characterFade_.update(dt);
    if (!character_)
        return;
    character_->setAlphaBase(characterFade_.current_.x);
    // A target of 0 means that leaving has not begun, so a fade-out under way is not started
    // again.
    if (faderFade_.target_.x == 0.0f && voiceEnded_)
    {
        // Held on its last frame once the voice is over.
        if (SceneNode::AnimationEntry* entry = character_->findAnimationSetEntry(characterAnimationKey))
            entry->instance->setTime(entry->instance->getLength());
        // Voice and text must both be over. If the text is still typing, the test is repeated on
        // the next frame; without auto-advance the screen waits for a click.
        if (speech_ && !isSpeechTyping() && root_.isTextAutoAdvanceEnabled())
            setTarget(faderFade_, 1.0f);
    }
}

void PostCredits::startSpeechWhenShown()
{
    // The target is tested along with reached(), because a fade resting at its starting value has
    // also reached its target. Only a target of 1 that has been reached means the character is
    // fully shown.
    if (!speech_ || !isSpeechTyping() || !speech_->isCharacterwiseFadePaused() || characterFade_.target_.x != 1.0f ||
        !reached(characterFade_))
        return;
    // Releasing the text makes the test above fail from now on, so the voice is started just once.
    speech_->setCharacterwiseFadePaused(false);
    ORB_CHECK(!voiceStream_);
    voiceStream_ = root_.getSoundFxThread().playSound(voice, false, 0.0f);
}

void PostCredits::stepRays(float dt)
{
    raysFade_.update(dt);
    // One value drives the light: at 0.5 the rays have half their size, and the glows and the lamp
    // have alpha 0.5.
    const float r = raysFade_.current_.x;
    for (SceneNode* ray : rays_)
        ray->setScale(r);
    for (SceneObject2d* glow : panelGlows_)
        glow->setAlphaBase(r);
    if (lamp_)
        lamp_->setAlphaBase(r);
}

void PostCredits::stepLeaving(float dt)
{
    if (!isLeaving())
        return;
    // The fade runs even without a fader node, so a damaged scene can still be left.
    faderFade_.update(dt);
    if (fader_)
        fader_->setAlphaBase(faderFade_.current_.x);
    if (reached(faderFade_))
        postEvent(EventGotoLoadingWait());
}

void PostCredits::stepFlicker(float dt)
{
    flicker_.update(dt);
    // The target alternates between 1 and a random dip. If randSymmetric() gives 0.5, the dip is
    // 0.75 - 0.05 = 0.70, and once that is reached the target returns to 1.
    if (reached(flicker_))
        setTarget(flicker_, flicker_.target_.x == 1.0f ? 0.75f - 0.1f * randSymmetric() : 1.0f);
    const float value = flicker_.current_.x;
    // The flicker uses a property apart from the base alpha and the scale, so it does not
    // overwrite the fades set by the other steps.
    if (character_)
        character_->setRenderableOpacityAdditionRecursive(value);
    for (SceneNode* ray : rays_)
        ray->setRenderableOpacityAdditionRecursive(value);
    for (SceneObject2d* glow : panelGlows_)
        glow->setRenderableOpacityAdditionRecursive(value);
}

Fini::Result PostCredits::react(const FsmEvents::Update& event)
{
    const bool paused = isPaused();
    // Ended voices are noted first, so no pause is sent to a finished stream. Both calls come
    // before the early return, since the voice must also be paused when the scene is.
    noteVoiceEnd();
    syncVoicePause(paused);
    if (paused)
        return Fini::Result::unhandled();

    const float dt = event.dt;
    // The character is stepped first, so the frame that completes its fade also starts the speech,
    // and an automatic fade-out begins within the same frame.
    stepCharacter(dt);
    startSpeechWhenShown();
    stepRays(dt);
    stepLeaving(dt);
    scene_->update(dt);
    stepFlicker(dt);
    return Fini::Result::unhandled();
}

Fini::Result PostCredits::react(const FsmEvents::MouseEvent& event)
{
    // Other mouse events are swallowed without effect, and so are clicks once the fade-out has
    // begun.
    if (event.kind != FsmEvents::MouseEvent::LeftRelease || faderFade_.target_.x != 0.0f)
        return Fini::Result::handled();
    // The first click during typing completes the text, the next one leaves. Completing the text
    // does not stop the voice.
    if (!speech_ || !isSpeechTyping())
        setTarget(faderFade_, 1.0f);
    // While the line waits for Olvard the click does nothing.
    else if (!speech_->isCharacterwiseFadePaused())
        speech_->finishCharacterwiseFade();
    return Fini::Result::handled();
}

Fini::Result PostCredits::react(const FsmEvents::KeyboardEvent&)
{
    // Keys are swallowed here, so none of them skips the scene.
    return Fini::Result::handled();
}

Fini::Result PostCredits::react(const FsmEvents::UpdateCursor& event)
{
    askForIdleCursor(event);
    return Fini::Result::handled();
}

Fini::Result PostCredits::react(const FsmEvents::UpdateCursorTooltip& event)
{
    // The event carries pointers to the tooltip and its text. Both are emptied, so none is left
    // showing over the scene.
    event.tooltip->reset();
    event.text->clear();
    return Fini::Result::handled();
}

Fini::Result PostCredits::react(const Events::RenderActive&)
{
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->clear(2, 0, 1.0f, std::nullopt);
    // A scene that broke off before its camera was built draws nothing beyond the cleared
    // background.
    if (SceneCamera* camera = scene_->getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result PostCredits::react(const EventGotoLoadingWait&)
{
    // Asks for the main menu's game before the transit; LoadingWait then holds until loading has
    // finished.
    ancestor<Game>().resetGame(root_.getConfig().mainMenuGameRootPath_, false);
    return transit<LoadingWait>();
}
}
