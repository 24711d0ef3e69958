#pragma once

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"

#include "engine/internals/sound/sound_stream_handle.h"

#include "fini/state_impl.h"
#include "engine/internals/math/vector2.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MusicPlayer;
class SoundThread;
class TiXmlElement;
namespace Gui
{
class GuiManager;
class Label;
}

namespace FsmStates
{
class CutsceneCore;
class GameBase;
class RootBase;

// A cutscene plays: its texts follow one another on the cutscene clock with
// their voices and scripts, its sound tracks and music play, and its core
// (scripts in the running location, or a video) does the rest. It hides the
// HUD, takes all input for its own layout and keeps everything it plays
// paused in step with the game.
class CutsceneOpened : public Fini::State<Gameplay, CutsceneOpened, Gameplay::CutsceneRegion>
{
public:
    struct Parameters
    {
        std::string cutsceneFile;
        // Save the game before the file is read.
        bool saveOnStart;
    };

    // One subtitle text of the cutscene file.
    struct TextDesc
    {
        // Checks the invariants; a text that breaks one is logged and kept as it is.
        TextDesc(std::optional<float> time, std::optional<std::string> startScript, std::string textId,
                 std::string voice, std::optional<std::string> voiceEndScript, std::optional<float> duration,
                 bool durationAuto, bool autoAdvance, bool nextOnEnd, bool skipOnEnd);

        // On the cutscene clock; none: follows the text before.
        std::optional<float> time_;
        std::optional<std::string> startScript_;
        std::string textId_;
        // As written in the file; empty for none.
        std::string voice_;
        std::optional<std::string> voiceEndScript_;
        std::optional<float> duration_;
        // Ends when its voice ends.
        bool durationAuto_;
        // With durationAuto_: only while the player's text auto-advance is on.
        bool autoAdvance_;
        bool nextOnEnd_;
        bool skipOnEnd_;
    };

    static constexpr float musicForcedFadeOut = 2.0f;
    static constexpr float voiceFadeOut = 0.1f;
    static constexpr float trackFadeOut = 0.1f;

    CutsceneOpened();
    ~CutsceneOpened() override;

    static void declare(Fini::StateDesc& desc);

    // Ends the current text and shows text (none for no text) as the one at index.
    void showText(const TextDesc* text, std::uint32_t index);
    void onSkipClicked();
    void onNextClicked();
    // Auto-paused with the window inactive, or under the in-game menu.
    bool isPaused() const;

    const std::vector<TextDesc>& getTexts() const { return texts_; }
    const TextDesc* getCurrentText() const { return currentText_; }
    std::uint32_t getCurrentIndex() const { return currentIndex_; }
    float getElapsed() const { return elapsed_; }
    CutsceneCore* getCore() const { return core_.get(); }
    Gui::GuiManager* getGui() const { return gui_.get(); }
    MusicPlayer& getMusicPlayer() const { return *musicPlayer_; }
    // The sound tracks this cutscene started, on the threads that play them.
    std::vector<SoundStreamHandle> getTrackStreams() const;
    SoundStreamHandle getVoiceStream() const { return voiceStream_; }

    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const CutsceneEvents::FinishCutscene& event);
    Fini::Result react(const CutsceneEvents::GetSubtitlesInfo& event);
    Fini::Result react(const CutsceneEvents::MoveToNextSubtitles& event);
    Fini::Result react(const GameplayEvents::QueryOpenInventory& event);
    Fini::Result react(const GameplayEvents::QueryIncrementSkipPuzzleProgress& event);

private:
    struct Track
    {
        SoundStreamHandle stream;
        SoundThread* thread;
        bool paused;
    };

    // Fills the members the file describes; failures post FinishCutscene.
    void readCutsceneFile(const std::string& path);
    void readFileContents(const TiXmlElement& root, const std::string& path);
    void findButtons();
    void readTexts(const TiXmlElement& subtitles, const std::string& path);
    void readSoundTrack(const TiXmlElement& track, const std::string& path);
    void readCore(const TiXmlElement& root, const std::string& path);

    void syncPause(bool paused);
    void advanceTexts(float dt);
    void playVoice(const std::string& voice);
    void runScript(const std::optional<std::string>& reference);
    bool isMenuActive() const;

    RootBase& root_;
    GameBase& game_;
    Gameplay& gameplay_;
    float cursorHideTime_;
    float mouseMoveThresholdSquared_;
    bool hideHudImmediately_;
    std::optional<std::string> skipScriptPath_;
    std::optional<std::string> nextScriptPath_;
    std::unique_ptr<CutsceneCore> core_;
    std::unique_ptr<Gui::GuiManager> gui_;
    std::vector<TextDesc> texts_;
    std::uint32_t currentIndex_ = 0;
    boost::intrusive_ptr<MusicPlayer> musicPlayer_;
    std::vector<Track> streams_;
    SoundStreamHandle voiceStream_;
    bool voicePaused_ = false;
    std::optional<std::string> pendingVoice_;
    float elapsed_ = 0.0f;
    Gui::Label* subtitlesLabel_ = nullptr;
    const TextDesc* currentText_ = nullptr;
    std::optional<float> durationLeft_;
    float cursorHideTimer_ = 0.0f;
    Vector2 cursorHidePos_;
};
}
