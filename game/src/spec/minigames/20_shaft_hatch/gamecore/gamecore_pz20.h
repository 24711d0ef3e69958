#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20_config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::ShaftHatch
{
// The model's registration under "shaft_hatch".
const PuzzleDescBase& registration();

// The four discs' angles in radians, within (-π, π] once turned. The hatch is
// open when every disc stands within 3 degrees of 0. A reset reaches the
// starting position from the open one by the player's own rule, so it can be
// undone by turning discs.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    bool fitsConfig() const override;

    std::uint32_t getNumDiscs() const { return std::uint32_t(angles_.size()); }
    const std::vector<float>& getAngles() const { return angles_; }
    // An index out of range is a failed check: 0, and not in place.
    float getAngle(std::uint32_t disc) const;
    bool isDiscInPlace(std::uint32_t disc) const;
    // Sets the disc's angle and carries the unwrapped difference to the discs
    // that follow it.
    void turnDiscTo(std::uint32_t disc, float angle);

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;
    void onFinish() override { skip(); }

private:
    bool hasDisc(std::uint32_t disc) const;

    Config config_;
    std::vector<float> angles_;
};

// Within 3 degrees of 0, inclusive.
bool isAngleInPlace(float angle);

// An angle past π or below -π brought back by one turn each way; an angle
// further out stays beyond (every later turn brings it a turn closer).
float wrapOnce(float angle);
}
