/*
 * Runs an open cutscene from its construction to the transit back to CutsceneClosed. Each update
 * first brings sounds and core in step with the pause state, and when not paused goes on to the
 * voice, the music, the core, the clock and the texts. Text changes go through showText, which
 * ends the old text before it starts the new one. The constructor and destructor mirror each
 * other: playlist, location pause and HUD are taken in one and given back in the other. Finishing
 * is requested by event, so the state is not left in the middle of an update.
 */
#include "game/src/fsm/cutscene/cutscene_opened.h"

#include "game/src/fsm/cutscene/cutscene_closed.h"
#include "game/src/fsm/cutscene/cutscene_core.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/model.h"
#include "game/src/localization/string_base.h"
#include "game/src/snd/music_player.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/fsm.h"
#include "fini/state_cast.h"
#include "fini/state_desc.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<CutsceneOpened> cutsceneOpenedRegistration;

// The in-game menu's showing state: the default of region 0 of the menu,
// itself the default of the game state's region 1. Found through the
// descriptors, since the menu belongs to the product.
const Fini::StateDesc* cutsceneMenuActiveDescriptor()
{
    // Each step may find nothing; the null returned then makes isMenuActive answer false.
    const Fini::StateDesc* game = Gameplay::getStateDescriptor().getParentDesc();
    if (!game || game->getNumRegions() < 2)
        return nullptr;
    const Fini::StateDesc* menu = game->getRegion(1).getInitialState();
    if (!menu || menu->getNumRegions() < 1)
        return nullptr;
    return menu->getRegion(0).getInitialState();
}
}

// The hide timer starts at zero and the rest position is the present mouse position, so the cursor
// stays hidden until the mouse has moved far enough.
CutsceneOpened::CutsceneOpened()
    : root_(Fini::requireAncestor<RootBase>(*this)), game_(Fini::requireAncestor<GameBase>(*this)),
      gameplay_(ancestor<Gameplay>()), cursorHideTime_(root_.getConfig().cutsceneCursorHideTime_),
      mouseMoveThresholdSquared_(root_.getConfig().cutsceneMouseMoveThresholdSquared_),
      hideHudImmediately_(root_.getConfig().hud_.forceHideDuringCutscene),
      musicPlayer_(new MusicPlayer(root_.getMusicThread(), musicForcedFadeOut)), cursorHidePos_(root_.getMousePos())
{
    ORB_LOG_DEBUG("cutscene start");
    root_.pushMusicPlaylist(musicPlayer_);

    const Parameters* parameters = getFsm().getParameters<Parameters>();
    ORB_CHECK(parameters);
    if (parameters)
    {
        const Parameters opening = *parameters;
        // The model records the cutscene already, so this save reopens it.
        if (opening.saveOnStart)
            game_.saveGame();
        const LoggerPrefix prefix("Cutscene '%s'", opening.cutsceneFile.c_str());
        readCutsceneFile(opening.cutsceneFile);
    }
    else
        postEvent(CutsceneEvents::FinishCutscene(false));

    postEvent(HudEvents::Hide(hideHudImmediately_));
    postEvent(GameEvents::CutsceneStarted());
    // Asked after the file is read, since reading creates the core; the core may still be null if
    // that failed.
    if (core_ && core_->pausesLocation())
        postEvent(GameEvents::Pause(false));
}

CutsceneOpened::~CutsceneOpened()
{
    ORB_LOG_DEBUG("cutscene end");
    // Ends the current text as usual, so its voice stops and its end scripts still run. This needs
    // the label and the script paths, and therefore comes before any member is destroyed.
    showText(nullptr, currentIndex_ + 1);
    root_.popMusicPlaylist(musicPlayer_);
    for (const Track& track : streams_)
        track.thread->stopSound(track.stream, trackFadeOut);
    postEvent(GameEvents::CutsceneFinished());
    if (core_)
    {
        // The core has to be asked before it is released. The answer must match the one given in
        // the constructor, or Pause and Unpause would not balance.
        if (core_->pausesLocation())
            postEvent(GameEvents::Unpause(false));
        core_.reset();
    }
    // Under the in-game menu the menu shows the HUD as it closes.
    if (!isPaused())
        postEvent(HudEvents::Show(hideHudImmediately_));
    gameplay_.setVideoCutsceneShown(false);
}

void CutsceneOpened::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<CutsceneOpened, FsmEvents::KeyboardEvent, FsmEvents::MouseEvent, FsmEvents::Render,
                       FsmEvents::Update, FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip,
                       CutsceneEvents::FinishCutscene, CutsceneEvents::GetSubtitlesInfo,
                       CutsceneEvents::MoveToNextSubtitles, GameplayEvents::QueryOpenInventory,
                       GameplayEvents::QueryIncrementSkipPuzzleProgress>(desc);
}

std::vector<SoundStreamHandle> CutsceneOpened::getTrackStreams() const
{
    // Tracks that have already ended on their thread are left out.
    std::vector<SoundStreamHandle> streams;
    for (const Track& track : streams_)
        if (track.thread->hasSound(track.stream))
            streams.push_back(track.stream);
    return streams;
}

bool CutsceneOpened::isMenuActive() const
{
    // Looked up on the first call and kept; only the search for the active state is repeated.
    static const Fini::StateDesc* const menuActive = cutsceneMenuActiveDescriptor();
    return menuActive && getFsm().findActiveState(menuActive) != nullptr;
}

bool CutsceneOpened::isPaused() const
{
    if (root_.getConfig().autoPauseEnabled_ && !root_.isActive())
        return true;
    return isMenuActive();
}

void CutsceneOpened::runScript(const std::optional<std::string>& reference)
{
    if (reference)
        game_.getScriptContext().executeLuaScriptReference(*reference);
}

// Runs the script and nothing more: the cutscene itself goes on unless the script ends it.
void CutsceneOpened::onSkipClicked()
{
    ORB_CHECK(skipScriptPath_);
    runScript(skipScriptPath_);
}

void CutsceneOpened::onNextClicked()
{
    ORB_CHECK(nextScriptPath_);
    runScript(nextScriptPath_);
}

void CutsceneOpened::playVoice(const std::string& voice)
{
    voiceStream_ = root_.getSoundFxThread().playSound(voice.c_str(), false, 0.0f);
    // A new stream starts unpaused. A flag left true by the previous voice would make syncPause
    // skip this one at the next pause.
    voicePaused_ = false;
}

void CutsceneOpened::showText(const TextDesc* text, std::uint32_t index)
{
    if (subtitlesLabel_ && subtitlesLabel_->isVisible())
        subtitlesLabel_->setVisible(false);
    // Duration and voices of the old text are cleared before its end scripts run, so nothing of it
    // is left to expire or start later.
    durationLeft_.reset();
    pendingVoice_.reset();
    if (voiceStream_)
    {
        root_.getSoundFxThread().stopSound(voiceStream_, voiceFadeOut);
        voiceStream_ = nullptr;
    }
    // currentText_ and currentIndex_ still describe the ending text while these scripts run.
    if (const TextDesc* ending = currentText_)
    {
        if (ending->nextOnEnd_)
            onNextClicked();
        if (ending->skipOnEnd_)
            onSkipClicked();
    }
    currentText_ = text;
    currentIndex_ = index;
    if (!text)
        return;
    // Moves the clock to the text's own time, forward or back. Skipping at 8 seconds to a text
    // timed at 12 sets the clock to 12, so the texts after it keep their distance.
    if (text->time_)
        elapsed_ = *text->time_;
    if (subtitlesLabel_)
    {
        subtitlesLabel_->setTextId(StringBase::instance()->getString(CrcString(text->textId_)));
        subtitlesLabel_->setVisible(true);
    }
    if (text->duration_)
        durationLeft_ = text->duration_;
    if (!text->voice_.empty())
    {
        // A voice is not started during a pause; the first update after it plays the pending one.
        if (isPaused())
            pendingVoice_ = text->voice_;
        else
            playVoice(text->voice_);
    }
    // Runs last, when label, duration and voice of the new text are already set up.
    runScript(text->startScript_);
}

void CutsceneOpened::syncPause(bool paused)
{
    // The player's own flag; its bare pause and resume are the stack's fades.
    if (musicPlayer_->isPaused() != paused)
        musicPlayer_->setPaused(paused);
    const auto sync = [paused](SoundThread& thread, SoundStreamHandle stream, bool& streamPaused) {
        if (streamPaused == paused || !thread.hasSound(stream))
            return;
        // The flag changes only if the thread reports success, so a failed call is tried again on
        // the next update.
        if (paused ? thread.pauseSound(stream) : thread.unpauseSound(stream))
            streamPaused = paused;
    };
    for (Track& track : streams_)
        sync(*track.thread, track.stream, track.paused);
    if (voiceStream_)
        sync(root_.getSoundFxThread(), voiceStream_, voicePaused_);
    if (core_)
        core_->setPaused(paused);
}

void CutsceneOpened::advanceTexts(float dt)
{
    // Without a label no text ends by duration or by the end of its voice.
    if (subtitlesLabel_)
    {
        if (durationLeft_)
        {
            *durationLeft_ -= dt;
            // Clears the text but moves the index on, so the code below can show the next one in
            // this same update.
            if (*durationLeft_ < 0.0f)
                showText(nullptr, currentIndex_ + 1);
        }
        else if (currentText_ && currentText_->durationAuto_ &&
                 (!currentText_->autoAdvance_ || root_.isTextAutoAdvanceEnabled()))
        {
            ORB_CHECK(voiceStream_);
            if (!root_.getSoundFxThread().hasSound(voiceStream_))
                showText(nullptr, currentIndex_ + 1);
        }
    }
    // Showing a timed text sets the clock to its time, so each is tested afresh.
    for (std::uint32_t i = currentIndex_ + (currentText_ ? 1 : 0); i < texts_.size(); ++i)
    {
        const TextDesc& text = texts_[i];
        // An untimed text blocks the timed ones behind it until it has been shown.
        if (!text.time_)
            break;
        if (elapsed_ >= *text.time_)
            showText(&text, i);
    }
    // An untimed text waits until the one before it has ended.
    if (!currentText_ && currentIndex_ < texts_.size() && !texts_[currentIndex_].time_)
        showText(&texts_[currentIndex_], currentIndex_);
}

Fini::Result CutsceneOpened::react(const FsmEvents::Update& event)
{
    const float dt = event.dt;
    // Counted before the pause check, so the cursor also hides during a pause.
    if (cursorHideTimer_ > 0.0f)
    {
        cursorHideTimer_ -= dt;
        if (cursorHideTimer_ <= 0.0f)
            cursorHidePos_ = root_.getMousePos();
    }
    const bool paused = isPaused();
    syncPause(paused);
    if (paused)
        return Fini::Result::unhandled();

    if (pendingVoice_)
    {
        ORB_CHECK(!voiceStream_);
        playVoice(*pendingVoice_);
        pendingVoice_.reset();
    }
    // A handle that is set but unknown to the thread means the voice has played out. This comes
    // before advanceTexts, which may end the text on the same condition and clear the handle, and
    // the script would then be lost.
    if (currentText_ && currentText_->voiceEndScript_ && voiceStream_ &&
        !root_.getSoundFxThread().hasSound(voiceStream_))
    {
        // Once per cutscene: the text keeps no script afterwards.
        TextDesc& text = texts_[currentText_ - texts_.data()];
        // Copied and cleared before it runs, so the call does not depend on a text the script may
        // change.
        const std::string script = *text.voiceEndScript_;
        text.voiceEndScript_.reset();
        runScript(script);
    }
    musicPlayer_->update(dt);
    if (core_)
    {
        switch (core_->update(dt))
        {
        case CutsceneCore::GoOn:
            break;
        case CutsceneCore::Finish:
            postEvent(CutsceneEvents::FinishCutscene(false));
            break;
        case CutsceneCore::FinishWithSkipScript:
            postEvent(CutsceneEvents::FinishCutscene(true));
            break;
        default:
            ORB_NOENTRY();
        }
    }
    // The clock stands still during a pause, because a paused update has returned above.
    elapsed_ += dt;
    advanceTexts(dt);
    if (gui_)
        gui_->update(dt);
    return Fini::Result::unhandled();
}

Fini::Result CutsceneOpened::react(const FsmEvents::Render&)
{
    if (core_)
        core_->render();
    if (gui_)
    {
        // Zero time, since the update reaction already advances the layout by dt.
        gui_->getRootWidget().update(0.0f, true);
        if (SceneCamera* camera = gui_->getScene().getCamera())
            camera->render(1.0f);
    }
    return Fini::Result::unhandled();
}

Fini::Result CutsceneOpened::react(const FsmEvents::KeyboardEvent& event)
{
    if (gui_)
        gui_->onKeyEvent(event.kind, event.key);
    // Handled even without a layout, so keys do not reach the game underneath.
    return Fini::Result::handled();
}

Fini::Result CutsceneOpened::react(const FsmEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::Move)
    {
        const Vector2 offset(static_cast<float>(static_cast<unsigned>(event.x)) - cursorHidePos_.x,
                             static_cast<float>(static_cast<unsigned>(event.y)) - cursorHidePos_.y);
        // Compares squares and so needs no root: with a squared threshold of 25, an offset of 3
        // and 4 is just enough. Smaller moves around the rest position do not bring the cursor
        // back.
        if (offset.x * offset.x + offset.y * offset.y >= mouseMoveThresholdSquared_)
            cursorHideTimer_ = cursorHideTime_;
    }
    if (gui_)
        gui_->onMouseEvent(event.kind, event.x, event.y, event.reserved);
    return Fini::Result::handled();
}

Fini::Result CutsceneOpened::react(const FsmEvents::UpdateCursor& event)
{
    // No cursor while the mouse rests.
    if (cursorHideTimer_ > 0.0f)
        *event.cursor = CrcString("idle");
    else
        event.cursor->reset();
    return Fini::Result::handled();
}

Fini::Result CutsceneOpened::react(const FsmEvents::UpdateCursorTooltip& event)
{
    event.tooltip->reset();
    return Fini::Result::handled();
}

Fini::Result CutsceneOpened::react(const CutsceneEvents::FinishCutscene& event)
{
    if (core_)
        core_->setPaused(false);
    // Has to precede the transit: the constructor of CutsceneClosed opens whatever the model still
    // records, and would start this cutscene again. It also precedes the skip script, so a
    // cutscene recorded by that script is not wiped.
    if (game_.hasModel())
        game_.getModel().getCutscene().reset();
    if (event.runSkipScript && skipScriptPath_)
        runScript(skipScriptPath_);
    return transit<CutsceneClosed>();
}

// Writes through both pointers unchecked, so they must be valid. The index can reach the count:
// after the last of 3 texts has ended it is 3.
Fini::Result CutsceneOpened::react(const CutsceneEvents::GetSubtitlesInfo& event)
{
    *event.index = currentIndex_;
    *event.count = static_cast<std::uint32_t>(texts_.size());
    return Fini::Result::handled();
}

Fini::Result CutsceneOpened::react(const CutsceneEvents::MoveToNextSubtitles&)
{
    const std::uint32_t next = currentIndex_ + 1;
    const auto count = static_cast<std::uint32_t>(texts_.size());
    if (next < count)
    {
        ORB_LOG_DEBUG("MoveToNextSubtitles: %d / %d", int(next), int(count));
        showText(&texts_[next], next);
    }
    else
    {
        ORB_LOG_DEBUG("MoveToNextSubtitles: %d / %d (NULL)", int(next), int(count));
        // Past the last text there is nothing to show, but the current one still ends with its
        // scripts.
        showText(nullptr, next);
    }
    return Fini::Result::handled();
}

Fini::Result CutsceneOpened::react(const GameplayEvents::QueryOpenInventory&)
{
    // Answered here, so the gameplay state never accepts the question.
    return Fini::Result::handled();
}

Fini::Result CutsceneOpened::react(const GameplayEvents::QueryIncrementSkipPuzzleProgress&)
{
    // Handled with no further action, so the query ends here while a cutscene is open.
    return Fini::Result::handled();
}
}
