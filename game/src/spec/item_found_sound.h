#pragma once

#include <array>
#include <string>

namespace Gamecore
{
class Inventory;
}

namespace FsmStates
{
// The sound an item makes as it enters the inventory: a combination's result
// or a completed collection rings out, a clue (an item with a picture) has its
// own sound, anything else the plain one. Call after the item was added.
const char* chooseItemFoundSound(const Gamecore::Inventory& inventory, const std::string& itemName, bool combined);

// Every sound the choice gives, for loading ahead.
extern const std::array<const char*, 3> itemFoundSounds;
}
