#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/23_x_ray/gamecore/gamecore_pz23_config.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::XRay
{
// The model's registration under "x_ray".
const PuzzleDescBase& registration();

// The eight switches of the X-ray machine, whether a shot with them set as
// the solution was made and whether its picture was taken.
class Model : public PuzzleModel
{
public:
    static constexpr std::size_t switchCount = 8;
    // Switch 1 to switch 8; on is true.
    static constexpr std::array<bool, switchCount> solution{false, true, true, false, false, true, false, true};

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return solved_; }
    bool isSkipAllowed() const override { return true; }
    // The picture taken, and the solution on the switches.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // A saved list of another length than the machine's switches does not fit.
    bool fitsConfig() const override { return switches_.size() == switchCount; }

    const std::vector<bool>& getSwitches() const { return switches_; }
    std::size_t getSwitchCount() const { return switches_.size(); }
    // The index must be one of the switches.
    bool isSwitchOn(std::size_t index) const { return switches_[index]; }
    void flipSwitch(std::size_t index) { switches_[index] = !switches_[index]; }
    // The lowest switch set otherwise than the solution; none when all agree.
    std::optional<std::size_t> firstWrongSwitch() const;
    // A list of another length never matches (a loaded one is reset anyway).
    bool matchesSolution() const { return switches_.size() == switchCount && !firstWrongSwitch(); }

    bool isRewardTaken() const { return rewardTaken_; }
    void setRewardTaken() { rewardTaken_ = true; }
    void setSolved() { solved_ = true; }

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;
    // A finished machine always shows the solution.
    void onFinish() override { skip(); }

private:
    Config config_;
    std::vector<bool> switches_;
    bool rewardTaken_ = false;
    bool solved_ = false;
};
}
