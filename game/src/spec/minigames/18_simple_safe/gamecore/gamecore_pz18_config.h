#pragma once

#include "gamecore/puzzle_config.h"

#include <optional>
#include <string>

namespace Gamecore::Puzzles::SimpleSafe
{
// The simple safe's settings: so far only the common part.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz18_simple_safe";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;
};
}
