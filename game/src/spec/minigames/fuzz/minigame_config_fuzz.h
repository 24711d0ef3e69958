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

// The bytes read as the saved archive of one location that holds a section
// of every mini-game of the sample data, each over its shipped configuration
// (loaded whole): the records it names are read and checked against those
// configurations. Then each game's solved test, skip and reset, with a round
// trip of the archive between.
void exerciseRecords(std::string_view bytes);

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
