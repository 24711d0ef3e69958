#pragma once

#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/menu/menu_options.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

namespace Gui
{
class Slider;
}
class SoundThread;

// Reaching the options screen and working its controls as the player does.
namespace OptionsScreen
{
using FsmStates::MenuStates::ActiveStates::Options;

// The screen's widget of that id as a T; null when missing or of another class.
template <class T>
T* find(const Options& options, const char* id)
{
    return dynamic_cast<T*>(options.getGuiManager().getRootWidget().findWidget(CrcString(id), false));
}

// From the main menu, as its settings button leads there; null when it did not open.
Options* openFromMainMenu(GameHarness& game);
// During play, by a press and release of Escape; null when it did not open.
Options* openByEscape(GameHarness& game);
// Clicks the way back of the main menu's options and waits for the main menu.
void leaveToMain(GameHarness& game);

// The pointer rests on the widget's middle for a frame.
void hover(GameHarness& game, const Gui::Widget& widget);
// The pointer rests on the screen's panel, away from every control.
void moveAway(GameHarness& game);
// Steps frames until the thread no longer holds the stream; false when it
// still does after a long while. Fades run on the sound thread's own clock.
bool soundEnds(GameHarness& game, SoundThread& thread, SoundStreamHandle stream);
// Grabs the knob, drags it to the value along its line and lets it go there.
void dragSlider(GameHarness& game, const Gui::Slider& slider, float value);
}
