#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Gamecore
{
class Model;
class PuzzleModel;
}

// What every mini-game's configuration fuzzer does with its input.
namespace MinigameFuzz
{
// Where the fuzzed configuration is read from; no such file exists, so a
// model starts from its empty settings.
inline const std::string configPath = "/fuzz/config.xml";

// A game model over an empty folder mounted at the root.
Gamecore::Model& gameModel();

// The bytes read as the configuration (a reload), then as a saved record;
// then the solved test, skip, reset and a round trip of the record.
void exercise(Gamecore::PuzzleModel& model, std::string_view bytes);

// One model of the game for the whole run: each input is read over the last
// one's settings, as a reload would.
template <class M>
int fuzzOne(const std::uint8_t* data, std::size_t size)
{
    static M* model = new M(gameModel(), configPath);
    exercise(*model, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
}
