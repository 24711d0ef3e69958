/*
 * Shows the queued messages one by one in a label, typed out with a voice, and closes both panels
 * when the queue runs empty. onOpened() lays out the front message with its fade paused; the
 * Update reaction releases it once the panel is fully shown, then watches for the voice's end and
 * counts reading time. A click or enough reading time leads to advance(), which pops the queue and
 * starts the next message. The front message stays queued while it is on screen, so a queue that
 * isn't empty also means that a message is being shown, and the input reactions rest on that.
 */
#include "game/src/spec/hud/velto_speech.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/spec/game.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/root.h"
#include "game/src/gamecore/reversible_animation.h"
#include "game/src/gamecore/reversible_animation_pack.h"
#include "game/src/gamecore/reversible_animation_sequence.h"
#include "game/src/gamecore/reversible_widget_fade.h"
#include "game/src/gamecore/reversible_widget_texture_anim.h"
#include "game/src/localization/string_base.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label_ex.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"

#include <string>

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<VeltoSpeech> veltoSpeechRegistration;
const Fini::StateRegistration<VeltoSpeechOpen> veltoSpeechOpenRegistration;
const Fini::StateRegistration<VeltoSpeechClosed> veltoSpeechClosedRegistration;

const CrcString textId(VeltoSpeech::textName);
const CrcString glowId(VeltoSpeech::glowName);
const CrcString backId(VeltoSpeech::backName);
const CrcString idleCursor("idle");
}

// ---- the panel ----

void VeltoSpeech::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<VeltoSpeech, HudEvents::SyncVeltophoneAmbientFade>(desc);
}

std::unique_ptr<Gamecore::ReversibleAnimation> VeltoSpeech::initGuiImpl()
{
    const std::string name = className();
    const LoggerPrefix prefix("%s::initGuiImpl()", name.c_str());
    Gui::Widget& root = getGui().getRootWidget();
    textLabel_ = dynamic_cast<Gui::LabelEx*>(root.findWidget(textId, false));
    if (!textLabel_)
        ORB_LOG_ERROR("label \"%s\" not found!", textName);
    // Text and glows fade together as the first step of the sequence; the background's texture
    // animation is the second.
    auto fades = std::make_unique<Gamecore::ReversibleAnimationPack>();
    fades->add(std::make_unique<Gamecore::ReversibleWidgetFade>(textLabel_, fadeTime));
    glowWidgets_.clear();
    if (Gui::collectWidgets(root, glowId, glowWidgets_) == 0)
        ORB_LOG_ERROR("no widgets found with id \"%s\"!", glowName);
    for (Gui::Widget* glow : glowWidgets_)
        fades->add(std::make_unique<Gamecore::ReversibleWidgetFade>(glow, fadeTime));
    auto hider = std::make_unique<Gamecore::ReversibleAnimationSequence>();
    hider->add(std::move(fades));
    hider->add(std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(root.findWidget(backId, false), backHiderSet,
                                                                       nullptr, nullptr));
    return hider;
}

// The hider's progress runs from 0 at shown towards hidden. Without a hider there is nothing to
// wait for, so the panel counts as shown.
bool VeltoSpeech::isFullyShown() const
{
    Gamecore::ReversibleAnimation* hider = getHider();
    return !hider || hider->getProgress() == 0.0f;
}

Fini::Result VeltoSpeech::react(const HudEvents::SyncVeltophoneAmbientFade& event)
{
    for (Gui::Widget* glow : glowWidgets_)
        glow->getSceneNode().setRenderableOpacityAdditionRecursive(event.fade);
    return Fini::Result::handled();
}

// ---- the open panel ----

VeltoSpeechOpen::VeltoSpeechOpen()
    : root_(ancestor<Root>()), game_(ancestor<Game>()), specModel_(static_cast<Gamecore::SpecModel&>(game_.getModel()))
{
}

// The voice must not outlast the open state. If it has already ended or been stopped, stopVoice()
// finds no handle and does nothing.
VeltoSpeechOpen::~VeltoSpeechOpen()
{
    stopVoice(voiceFadeOut);
}

void VeltoSpeechOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<VeltoSpeechOpen, FsmEvents::Update, HudEvents::MouseEvent, HudEvents::UpdateCursor,
                       HudEvents::UpdateCursorTooltip, HudEvents::ShowInventory, HudEvents::ShowHob,
                       HudEvents::ShowPuzzle, GameplayEvents::QueryOpenInventory,
                       GameplayEvents::QueryIncrementSkipPuzzleProgress>(desc);
}

// Turns false as soon as advance() pops the last message, even if the panel is still open. From
// then on clicks and cursor requests are no longer claimed.
bool VeltoSpeechOpen::isMessageShown() const
{
    return label_ && specModel_.hasVeltoMessages();
}

void VeltoSpeechOpen::onOpened()
{
    label_ = getSection().getTextLabel();
    if (!isMessageShown())
        return;
    showText(specModel_.getVeltoMessages().front());
    SceneTextEx& text = label_->getTextExNode();
    // A fade left over on the label is ended first, so the new one starts from a clean state.
    text.finishCharacterwiseFade();
    startFadeIn();
    // Invisible and silent until the panel is fully shown.
    if (text.isFading())
        text.setCharacterwiseFadePaused(true);
}

void VeltoSpeechOpen::showText(const Gamecore::VeltoMessage& message)
{
    label_->setTextId(StringBase::instance()->getString(message.textId));
    if (!label_->isVisible())
        label_->setVisible(true);
    // An update of zero seconds lets the GUI take in the new text without moving time on, before
    // startFadeIn() works on it.
    getSection().getGui().update(0.0f);
}

void VeltoSpeechOpen::startFadeIn()
{
    SceneTextEx& text = label_->getTextExNode();
    // The layout's label gives the timing; without it the text shows whole.
    if (text.getTimePerChar() > 0.0f)
        text.startCharacterwiseFadeIn(text.getTimePerChar(), text.getNextCharDelay());
}

// A message without a sound leaves the handle empty. Auto-advance is armed only by the end of a
// voice, so such a message waits for a click.
void VeltoSpeechOpen::startVoice(const Gamecore::VeltoMessage& message)
{
    if (!message.sound.empty())
        voiceStream_ = root_.getSoundFxThread().playSound(message.sound.c_str(), false, 0.0f);
}

void VeltoSpeechOpen::stopVoice(float fadeTime)
{
    if (!voiceStream_)
        return;
    root_.getSoundFxThread().stopSound(voiceStream_, fadeTime);
    // Clearing the handle matters: the Update reaction takes a handle whose sound is gone for a
    // voice that ended by itself, and would arm auto-advance after a deliberate stop.
    voiceStream_ = nullptr;
}

void VeltoSpeechOpen::syncVoicePause(bool paused)
{
    SoundThread& thread = root_.getSoundFxThread();
    bool soundPaused = paused;
    // The stream's own pause state is read through the thread, and a stream that no longer exists
    // ends the call. Pausing or resuming only on a difference avoids repeating the request on
    // every update.
    if (!thread.useSound(voiceStream_, [&](SoundStream& stream) { soundPaused = stream.isPaused(); }))
        return;
    if (soundPaused != paused)
        paused ? thread.pauseSound(voiceStream_) : thread.unpauseSound(voiceStream_);
}

Fini::Result VeltoSpeechOpen::react(const FsmEvents::Update& event)
{
    const bool paused = game_.isPaused();
    // Has to come before the early return below, or a pause of the game would never reach the
    // voice.
    if (voiceStream_)
        syncVoicePause(paused);
    if (paused)
        return Fini::Result::unhandled();
    if (label_)
    {
        SceneTextEx& text = label_->getTextExNode();
        // Only onOpened() pauses the fade, so this branch serves the first message after opening.
        // Later ones get their voice straight from advance(), when the panel is already shown.
        if (text.isFading() && text.isCharacterwiseFadePaused() && getSection().isFullyShown())
        {
            text.setCharacterwiseFadePaused(false);
            ORB_CHECK(!voiceStream_);
            ORB_CHECK(specModel_.hasVeltoMessages());
            if (specModel_.hasVeltoMessages())
                startVoice(specModel_.getVeltoMessages().front());
        }
    }
    // Time counts from the moment the text is whole, also while the voice is still speaking.
    if (label_ && isMessageShown() && !label_->getTextExNode().isFading())
        shownWhole_ += event.dt;
    // A handle the sound thread no longer knows means the voice has played out. The label_ test
    // below also guards the next condition, which dereferences label_ once the flag is set.
    if (voiceStream_ && !root_.getSoundFxThread().hasSound(voiceStream_))
    {
        stopVoice(0.0f);
        advanceWhenRead_ = root_.isTextAutoAdvanceEnabled() && label_ && !label_->getTextExNode().isFading();
    }
    // A text of size 50 needs 50 * 0.06 = 3 seconds. If it has already stood whole for 4 seconds
    // when the voice ends, the panel moves on in that same update.
    if (advanceWhenRead_ &&
        shownWhole_ >= readingTimePerChar * static_cast<float>(label_->getTextExNode().getText().size()))
        advance();
    // Velto talks while his words type or his voice plays, then his face rests.
    if (talking_ && isMessageShown() && !voiceStream_ && !label_->getTextExNode().isFading())
    {
        // Cleared so that the freeze event goes out once per message; advance() sets it again for
        // the next one.
        talking_ = false;
        getFsm().processEvent(HudEvents::FreezeVeltoEmotion());
    }
    return Fini::Result::unhandled();
}

// Leaves the front message in a fixed order: voice and counters first, then its script, then the
// pop, and only then the choice between the next message and closing. The counters are reset here
// so that the next message doesn't inherit reading time.
void VeltoSpeechOpen::advance()
{
    ORB_CHECK(label_);
    if (!label_)
        return;
    SceneTextEx& text = label_->getTextExNode();
    if (text.isFading())
        text.finishCharacterwiseFade();
    stopVoice(voiceFadeOut);
    shownWhole_ = 0.0f;
    advanceWhenRead_ = false;
    std::deque<Gamecore::VeltoMessage>& queue = specModel_.getVeltoMessages();
    if (queue.empty())
        return;
    // The script may queue further messages, behind this one.
    const std::string script = queue.front().script;
    if (!script.empty())
        game_.getScriptContext().executeLuaScriptReference(script);
    // Popped only after the script has run, and the queue is tested after that. If the single
    // message A has a script that queues B, the pop leaves B, which is shown at once instead of
    // the panels closing.
    queue.pop_front();
    if (!queue.empty())
    {
        // The emotion is read from the queue's front, so this must follow the pop.
        getFsm().processEvent(HudEvents::RefreshVeltoEmotion());
        talking_ = true;
        showText(queue.front());
        startFadeIn();
        startVoice(queue.front());
    }
    else
    {
        postEvent(HudEvents::HideVeltoSpeech(false));
        postEvent(HudEvents::HideVeltoEmotion(false));
    }
}

// The first click completes the typing and the next one goes on. While a message shows and the
// game isn't paused, every mouse event is claimed, even one that does nothing because the panel is
// still opening or the GUI has already used it.
Fini::Result VeltoSpeechOpen::react(const HudEvents::MouseEvent& event)
{
    if (!isMessageShown() || game_.isPaused())
        return Fini::Result::unhandled();
    if (event.kind == FsmEvents::MouseEvent::LeftRelease && !event.guiHandled && getSection().isFullyShown())
    {
        SceneTextEx& text = label_->getTextExNode();
        if (text.isFading())
            text.finishCharacterwiseFade();
        else
            advance();
    }
    return Fini::Result::handled();
}

Fini::Result VeltoSpeechOpen::react(const HudEvents::UpdateCursor& event)
{
    if (!isMessageShown())
        return Fini::Result::unhandled();
    *event.cursor = idleCursor;
    return Fini::Result::handled();
}

Fini::Result VeltoSpeechOpen::react(const HudEvents::UpdateCursorTooltip& event)
{
    if (!isMessageShown())
        return Fini::Result::unhandled();
    event.tooltip->reset();
    *event.text = tooltipOwner;
    return Fini::Result::handled();
}

// Handled swallows the request to show another panel; unhandled lets it pass once the queue is
// empty.
Fini::Result VeltoSpeechOpen::keepWhileMessagesWait() const
{
    return specModel_.hasVeltoMessages() ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result VeltoSpeechOpen::react(const HudEvents::ShowInventory&)
{
    return keepWhileMessagesWait();
}

Fini::Result VeltoSpeechOpen::react(const HudEvents::ShowHob&)
{
    return keepWhileMessagesWait();
}

Fini::Result VeltoSpeechOpen::react(const HudEvents::ShowPuzzle&)
{
    return keepWhileMessagesWait();
}

// Claimed without looking at the queue, so the inventory query is held back for as long as this
// state is open. The skip-puzzle query below follows the same rule.
Fini::Result VeltoSpeechOpen::react(const GameplayEvents::QueryOpenInventory&)
{
    return Fini::Result::handled();
}

Fini::Result VeltoSpeechOpen::react(const GameplayEvents::QueryIncrementSkipPuzzleProgress&)
{
    return Fini::Result::handled();
}
}
