#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26_config.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::Pipes
{
// The model's registration under "pipes".
const PuzzleDescBase& registration();

// Which switch groups have been turned an odd number of times. A switch is
// open as configured unless its group is turned; a pipe stops pouring when
// every switch of one of its solutions is closed, and the game is solved
// when no pipe pours. Scripts ask whether a pipe is solved.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // Closes every open switch of the full solution by turning its group.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // One entry per group.
    bool fitsConfig() const override;

    // Indices beyond the configuration are failed checks answering false or changing nothing.
    bool isSwitchOpen(std::size_t switchIndex) const;
    // Turns every switch of that switch's group.
    void toggleSwitchGroup(std::size_t switchIndex);
    bool isPipeSolved(std::size_t pipeIndex) const;
    std::size_t getPipeCount() const { return config_.getPipeCount(); }

    const std::vector<bool>& getGroupFlipped() const { return groupFlipped_; }

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
    std::vector<bool> groupFlipped_;
};
}
