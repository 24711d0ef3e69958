#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18_config.h"

#include <cstdint>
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

// Where the handle stopped last and how many steps of the combination are
// done; open when all are (a combination without steps is open at once).
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return step_ == getNumSteps(); }
    bool isSkipAllowed() const override { return true; }
    // Every step done, the handle left at the code's last number.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    bool fitsConfig() const override;

    std::uint32_t getNumSteps() const { return std::uint32_t(config_.getSteps().size()); }
    std::uint32_t getRotation() const { return rotation_; }
    std::uint32_t getStep() const { return step_; }
    // A turn ended at position in direction dir: the next step is done when it
    // asks for just that (true), otherwise the combination starts over.
    // Calling it with every step done is a failed check that only moves the handle.
    bool setRotation(std::uint32_t position, RotationDir dir);
    // Whether the next step asks for that; true when all are done.
    bool isCurrentStep(RotationDir dir, std::uint32_t position) const;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;
    void onFinish() override { skip(); }

private:
    Config config_;
    std::uint32_t rotation_ = 0;
    std::uint32_t step_ = 0;
};
}
