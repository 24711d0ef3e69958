#pragma once

#include "gamecore/puzzle_model.h"
#include "spec/minigames/18_simple_safe/gamecore/gamecore_pz18_config.h"

#include <optional>
#include <string>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::SimpleSafe
{
// The model's registration under "simple_safe".
const PuzzleDescBase& registration();

// The simple safe until its play arrives: it saves nothing of its own and
// is solved by skipping it.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return solved_ || isFinished(); }
    bool isSkipAllowed() const override { return true; }
    void skip() override { solved_ = true; }
    Config& getConfig() override { return config_; }

protected:
    void serializeImpl(SerializeArchive& /*arc*/) override {}
    void resetImpl() override { solved_ = false; }

private:
    Config config_;
    bool solved_ = false;
};
}
