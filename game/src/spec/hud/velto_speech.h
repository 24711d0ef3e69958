#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_base.h"
#include "game/src/fsm/hud/section_closed_base.h"
#include "game/src/fsm/hud/section_open_base.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/sound/sound_stream_handle.h"

#include <memory>
#include <vector>

namespace Gamecore
{
class SpecModel;
struct VeltoMessage;
}

namespace Gui
{
class LabelEx;
class Widget;
}

namespace FsmStates
{
class Game;
class Root;
}

namespace FsmStates::HudStates
{
class VeltoSpeechOpen;
class VeltoSpeechClosed;

// The text panel of the veltophone: Velto's waiting messages, oldest first,
// typed out character by character with his voice. It is an exclusive panel:
// opening it closes the inventory, the hidden-object list and the puzzle panel.
class VeltoSpeech : public Fini::Ex::DefaultState<Hud, VeltoSpeech, HudBase::VeltoSpeechRegion, SectionBase>
{
public:
    static constexpr const char* textName = "velto_speech_text";
    static constexpr const char* glowName = "velto_speech_glow";
    static constexpr const char* backName = "velto_speech_back";
    static constexpr const char* backHiderSet = "hud/common/anims/hob_hider";
    static constexpr float fadeTime = 0.25f;

    static void declare(Fini::StateDesc& desc);

    Gui::LabelEx* getTextLabel() const { return textLabel_; }
    const std::vector<Gui::Widget*>& getGlowWidgets() const { return glowWidgets_; }
    // No hider, or it stands at shown.
    bool isFullyShown() const;

    Fini::Result react(const HudEvents::SyncVeltophoneAmbientFade& event);

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;

private:
    Gui::LabelEx* textLabel_ = nullptr;
    std::vector<Gui::Widget*> glowWidgets_;
};

// Shows the front message: its text waits, laid out and invisible, until the
// panel is fully shown, then types itself in as the voice starts. A click
// completes the text or goes on; a finished voice goes on by itself when the
// root's auto-advance is on and the text has shown whole long enough to be
// read. While a message shows,
// the panel keeps every click and the other exclusive panels closed.
class VeltoSpeechOpen
    : public Fini::Ex::DefaultState<
          VeltoSpeech, VeltoSpeechOpen, 0,
          ExclusiveSectionOpenBase<HudEvents::HideVeltoSpeech, VeltoSpeechOpen, VeltoSpeechClosed, VeltoSpeech>>
{
public:
    static constexpr float voiceFadeOut = 0.1f;
    // How long a whole text stays for each of its characters before an
    // ended voice moves on from it.
    static constexpr float readingTimePerChar = 0.06f;
    static constexpr const char* tooltipOwner = "_veltophone_";

    VeltoSpeechOpen();
    ~VeltoSpeechOpen() override;

    static void declare(Fini::StateDesc& desc);

    SoundStreamHandle getVoiceStream() const { return voiceStream_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::MouseEvent& event);
    Fini::Result react(const HudEvents::UpdateCursor& event);
    Fini::Result react(const HudEvents::UpdateCursorTooltip& event);
    Fini::Result react(const HudEvents::ShowInventory& event);
    Fini::Result react(const HudEvents::ShowHob& event);
    Fini::Result react(const HudEvents::ShowPuzzle& event);
    Fini::Result react(const GameplayEvents::QueryOpenInventory& event);
    Fini::Result react(const GameplayEvents::QueryIncrementSkipPuzzleProgress& event);

protected:
    void onOpened() override;

private:
    bool isMessageShown() const;
    Fini::Result keepWhileMessagesWait() const;
    // Leaves the front message for the next one, or closes both Velto panels.
    void advance();
    // Lays the message's text out in the label, visible, its fade not started.
    void showText(const Gamecore::VeltoMessage& message);
    void startFadeIn();
    void startVoice(const Gamecore::VeltoMessage& message);
    void stopVoice(float fadeTime);
    void syncVoicePause(bool paused);

    Root& root_;
    Game& game_;
    Gamecore::SpecModel& specModel_;
    Gui::LabelEx* label_ = nullptr;
    SoundStreamHandle voiceStream_;
    // The front message's face still moves.
    bool talking_ = true;
    // How long the front message's text has shown whole.
    float shownWhole_ = 0.0f;
    // Its voice has ended with auto-advance on: it moves on once read.
    bool advanceWhenRead_ = false;
};

class VeltoSpeechClosed
    : public Fini::Ex::State<VeltoSpeech, VeltoSpeechClosed, 0,
                             ExclusiveSectionClosedBase<HudEvents::ShowVeltoSpeech, VeltoSpeechOpen>>
{
};
}
