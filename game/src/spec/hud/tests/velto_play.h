#pragma once

#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/hud/velto_emotion.h"
#include "game/src/spec/hud/velto_speech.h"

#include "engine/internals/sound/sound_stream_handle.h"

#include <string>

class SceneTextEx;

// Velto's two HUD panels in the running sample game.
namespace VeltoPlay
{
using LocationPlay::active;

Gamecore::SpecModel& model(const GameHarness& game);
FsmStates::HudStates::VeltoSpeech& speech(const GameHarness& game);
FsmStates::HudStates::VeltoEmotion& emotion(const GameHarness& game);
SceneTextEx& text(const GameHarness& game);

// A message of the cheerful face; no voice and no script unless given.
Gamecore::VeltoMessage message(const char* textId, std::string sound = {}, std::string script = {});

// Both panels closed at once and nothing queued.
void closeBoth(GameHarness& game);

// Steps until the speech panel stands fully shown.
bool stepUntilShown(GameHarness& game);

// A left click in the middle of the text panel, which lets clicks through to Velto.
void clickPanel(GameHarness& game);
// The open panel's voice still plays.
bool voicePlays(const GameHarness& game);
// Steps frames, a few milliseconds apart, until the sound thread has let the
// stream go: the device plays in its own time.
bool soundEnds(GameHarness& game, SoundStreamHandle stream);
// The string table's text, as a text node holds it.
std::wstring stringOf(const char* id);
}
