#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include <optional>
#include <string>

namespace Gamecore::Puzzles::XRay
{
// The X-ray's settings: only the common part; its solution is built in.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz23_x_ray";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;
};
}
