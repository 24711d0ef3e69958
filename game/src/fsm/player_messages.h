#pragma once

#include "game/src/fsm/fsm_events.h"

#include <array>
#include <memory>
#include <string>

// The string ids of the messages the program itself shows the player.
namespace PlayerMessages
{
inline constexpr const char* saveCorrupted = "ui/messages/save_corrupted";
inline constexpr const char* saveIncompatible = "ui/messages/save_incompatible";
// An earlier copy of the saved game was loaded in place of a damaged one.
inline constexpr const char* saveRestored = "ui/messages/save_restored";
// The game's own files are damaged; the save is left alone.
inline constexpr const char* gameDataDamaged = "ui/messages/game_data_damaged";
// The profiles file was damaged and its newest whole backup was read.
inline constexpr const char* profilesRestored = "ui/messages/profiles_restored";
// The profiles file was damaged and no backup of it was whole.
inline constexpr const char* profilesCorrupted = "ui/messages/profiles_storage_corrupted";
// The profiles could not be written; "%1" is the reason.
inline constexpr const char* saveFailed = "ui/messages/save_failed";

inline constexpr std::array all = {saveCorrupted,    saveIncompatible,  saveRestored, gameDataDamaged,
                                   profilesRestored, profilesCorrupted, saveFailed};

// The "message" system dialog showing the text of the id.
FsmEvents::ShowSystemDialog messageDialog(const char* textId, std::shared_ptr<DialogResultHandler> resultHandler = {});
// The same with "%1" in the text shown as the value.
FsmEvents::ShowSystemDialog messageDialog(const char* textId, const std::string& value);
// The text of the id with every "%1" replaced by the value.
std::string textWithValue(const char* textId, const std::string& value);
}
