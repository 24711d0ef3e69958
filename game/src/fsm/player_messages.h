#pragma once

#include "fsm/fsm_events.h"

#include <array>
#include <memory>

// The string ids of the messages the program itself shows the player.
namespace PlayerMessages
{
inline constexpr const char* saveCorrupted = "ui/messages/save_corrupted";
inline constexpr const char* saveIncompatible = "ui/messages/save_incompatible";
// The game's own files are damaged; the save is left alone.
inline constexpr const char* gameDataDamaged = "ui/messages/game_data_damaged";

inline constexpr std::array all = {saveCorrupted, saveIncompatible, gameDataDamaged};

// The "message" system dialog showing the text of the id.
FsmEvents::ShowSystemDialog messageDialog(const char* textId, std::shared_ptr<DialogResultHandler> resultHandler = {});
}
