#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include <optional>
#include <string>

namespace Gamecore::Puzzles::MusicBox
{
// The music box's tune is fixed: its file holds only the common part.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz17_music_box";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

protected:
    void resourceChangedImpl(const TiXmlElement& /*root*/, const std::string& /*path*/) override {}
    void clearImpl() override {}
};
}
