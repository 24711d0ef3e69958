/*
 * Gives the HUD tests short ways to reach and drive Velto's two panels in a running game. The
 * accessors look up the active state or the model afresh on each call, and text() goes through
 * speech(). A test queues a message in the model, steps until the panel is shown, then clicks or
 * watches the voice, and closeBoth returns everything to the start. The references need their
 * state active, since nothing checks for null; voicePlays alone accepts a closed panel.
 */
#include "game/src/spec/hud/tests/velto_play.h"

#include "game/src/localization/string_base.h"

#include "engine/internals/engine/gui/label_ex.h"
#include "fini/fsm.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/sound/sound_thread.h"

#include <chrono>
#include <thread>

namespace VeltoPlay
{
Gamecore::SpecModel& model(const GameHarness& game)
{
    // The cast is unchecked, so the running game's model must really be a SpecModel.
    return static_cast<Gamecore::SpecModel&>(LocationPlay::gameState(game).getModel());
}

FsmStates::HudStates::VeltoSpeech& speech(const GameHarness& game)
{
    return *active<FsmStates::HudStates::VeltoSpeech>(game);
}

FsmStates::HudStates::VeltoEmotion& emotion(const GameHarness& game)
{
    return *active<FsmStates::HudStates::VeltoEmotion>(game);
}

SceneTextEx& text(const GameHarness& game)
{
    return speech(game).getTextLabel()->getTextExNode();
}

Gamecore::VeltoMessage message(const char* textId, std::string sound, std::string script)
{
    Gamecore::VeltoMessage made;
    made.emotion = "/hud/common/anims/veltophone/emotions/cheerful";
    made.textId = CrcString(textId);
    made.sound = std::move(sound);
    made.script = std::move(script);
    return made;
}

void closeBoth(GameHarness& game)
{
    // Closed before the queue empties: nothing else takes a message away.
    game.root().getFsm().processEvent(HudEvents::HideVeltoSpeech(true));
    game.root().getFsm().processEvent(HudEvents::HideVeltoEmotion(true));
    model(game).getVeltoMessages().clear();
    game.step(LocationPlay::frame, 2);
}

bool stepUntilShown(GameHarness& game)
{
    return LocationPlay::stepUntil(
        game, [&] { return active<FsmStates::HudStates::VeltoSpeechOpen>(game) && speech(game).isFullyShown(); }, 30);
}

void clickPanel(GameHarness& game)
{
    Harness::clickAt(game, 460, 735);
}

bool voicePlays(const GameHarness& game)
{
    const auto* open = active<FsmStates::HudStates::VeltoSpeechOpen>(game);
    return open && open->getVoiceStream() && game.root().getSoundFxThread().hasSound(open->getVoiceStream());
}

bool soundEnds(GameHarness& game, SoundStreamHandle stream)
{
    // Sleeps as well as steps, because the stream ends in real time and not in game frames. It
    // gives up after 400 rounds of 5 ms, at least two seconds.
    for (int i = 0; i < 400; ++i)
    {
        if (!game.root().getSoundFxThread().hasSound(stream))
            return true;
        game.step(LocationPlay::frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::wstring stringOf(const char* id)
{
    return PhysFsExt::utf8ToWString(StringBase::instance()->getString(CrcString(id)).c_str());
}
}
