#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/04_teleport_control/gamecore/gamecore_pz04_config.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::TeleportControl
{
// The model's registration under "teleport_control".
const PuzzleDescBase& registration();

// The device's power and its switches with the pipes they drive. It is
// solved when every lamp shows the colour of its desired mixture.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // Power on, and every switch that drives a lamp's pipe as the lamp wants it.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // One flag per pipe and per switch of the configuration.
    bool fitsConfig() const override;

    // The switch and the pipe it drives change together.
    void setSwitch(std::size_t index, bool on);
    bool isSwitchOn(std::size_t index) const;
    bool isPipeOn(std::size_t index) const;
    bool isPowerOn() const { return powerOn_; }
    void setPowerOn(bool on) { powerOn_ = on; }

    // The colours of the lamp's pipes that are on; nothing with the power off.
    Mix getLampMix(std::size_t lamp) const;

    // For a powered device that is not solved: the first switch that drives a
    // pipe of the first colour the first wrong lamp lacks or has too much.
    std::optional<std::size_t> findHintSwitch() const;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
    std::vector<bool> pipesOn_;
    std::vector<bool> switchesOn_;
    bool powerOn_ = false;
};
}
