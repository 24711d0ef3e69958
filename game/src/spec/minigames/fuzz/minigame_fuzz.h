#pragma once

#include "gamecore/puzzle_config.h"
#include "gamecore/puzzle_model.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Gamecore
{
class Model;
}

// What a mini-game's configuration fuzzer shares: a game over an empty
// temporary folder, and one round of the model over the input.
namespace MinigameFuzz
{
Gamecore::Model& game();

// The bytes read as the configuration (a good read resets the model), then
// as a saved record (the model resets one that does not fit), then
// play on the model, a reset, a skip with the game's test of the skipped
// model, and a record round trip; a record that does not come back as saved
// aborts.
struct Game
{
    void (*play)(Gamecore::PuzzleModel& model);
    void (*checkSkipped)(Gamecore::PuzzleModel& model);
};
void run(Gamecore::PuzzleModel& model, const std::string& configPath, const std::uint8_t* data, std::size_t size,
         const Game& game);
}
