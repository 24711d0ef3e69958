#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26_switch_config.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::Pipes
{
// The switches in their groups, the pipes with the sets of switches that
// stop each when all closed, the full solution a skip closes, and the speeds
// of the switch turns and water fades.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz26_pipes";

    // Switch indices that stop a pipe when every one is closed.
    using Solution = std::vector<std::uint32_t>;
    // The alternative solutions of one pipe.
    using Pipe = std::vector<Solution>;

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    std::uint32_t getGroupsQuantity() const { return groupsQuantity_; }
    std::size_t getSwitchCount() const { return switchConfigs_.size(); }
    // Indices below the counts.
    const SwitchConfig& getSwitch(std::size_t index) const { return switchConfigs_[index]; }
    std::size_t getPipeCount() const { return pipes_.size(); }
    const Pipe& getPipe(std::size_t index) const { return pipes_[index]; }
    const Solution& getFullSolution() const { return fullSolution_; }
    // Radians per second.
    float getRotationSpeed() const { return rotationSpeed_; }
    // Opacity per second.
    float getWaterFadeSpeed() const { return waterFadeSpeed_; }
    float getSoundFadeTime() const { return soundFadeTime_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    // Three switches, each its own group and open, over three pipes each
    // stopped by its own switch.
    void clearImpl() override;

private:
    void readSwitches(const TiXmlElement& switches);
    void readPipes(const TiXmlElement& pipes);
    Solution readSwitchList(const TiXmlElement& element) const;

    std::uint32_t groupsQuantity_ = 0;
    std::vector<SwitchConfig> switchConfigs_;
    float rotationSpeed_ = 1.0f;
    std::vector<Pipe> pipes_;
    float waterFadeSpeed_ = 1.0f;
    float soundFadeTime_ = 0.0f;
    Solution fullSolution_;
};
}
