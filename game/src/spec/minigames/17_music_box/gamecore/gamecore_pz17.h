#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17_config.h"

#include <array>
#include <optional>
#include <string>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::MusicBox
{
// The model's registration under "music_box".
const PuzzleDescBase& registration();

inline constexpr unsigned keyCount = 12;
// Keys 1, 12, 10, 6, 8 and 5, counted from 0.
inline constexpr std::array<unsigned, 6> tune{0, 11, 9, 5, 7, 4};

// Whether the tune was played back; the coin and the notes belong to the play.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return tuneSolved_; }
    bool isSkipAllowed() const override { return true; }
    // Also how the play records the tune played back.
    void skip() override { tuneSolved_ = true; }
    Config& getConfig() override { return config_; }

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override { tuneSolved_ = false; }

private:
    Config config_;
    bool tuneSolved_ = false;
};
}
