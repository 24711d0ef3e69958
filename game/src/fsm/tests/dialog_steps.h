#pragma once

#include "game/src/fsm/dialog_base.h"
#include "game/testing/game_harness.h"

#include <string>

// What the player sees of the dialogs and how they answer them.
namespace DialogSteps
{
// The dialog's name and the prompt its label shows, as "<name>: <prompt>".
std::string describe(const FsmStates::DialogBase& dialog);
// The system dialog that shows, described; "" when none shows.
std::string shownSystemDialog(const GameHarness& game);
// Clicks the button of the dialog's layout, as the player does; a failure when it is missing.
void clickButton(GameHarness& game, const FsmStates::DialogBase& dialog, const char* id);
// Clicks the button of the system dialog that shows.
void answerSystemDialog(GameHarness& game, const char* id);
}
