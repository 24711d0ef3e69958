#pragma once

#include "gamecore/puzzle_config.h"

#include <optional>
#include <string>

namespace Gamecore::Puzzles::Pipes
{
// The pipes' settings: so far only the common part.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz26_pipes";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;
};
}
