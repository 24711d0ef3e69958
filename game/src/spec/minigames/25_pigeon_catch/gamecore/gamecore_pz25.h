#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_config.h"

#include <optional>
#include <string>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::PigeonCatch
{
// The model's registration under "pigeon_catch".
const PuzzleDescBase& registration();

// Where the pigeon stands, where it came from on its last move and which
// way it looks (radians about the scene's Z axis). Solved on the cage.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // The pigeon onto the cage, looking the configured way.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // The pigeon, and the hex it came from, stand on the board and not on a blocked hex.
    bool fitsConfig() const override;

    // The hex it stood on becomes the previous one; the heading stays.
    void movePigeon(const HexCoords& newPos);

    const HexCoords& getPigeonPos() const { return pigeonPos_; }
    const std::optional<HexCoords>& getPrevPigeonPos() const { return prevPigeonPos_; }
    float getPigeonAngle() const { return pigeonAngle_; }
    void setPigeonAngle(float angle) { pigeonAngle_ = angle; }

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    bool isStandable(const HexCoords& hex) const;

    Config config_;
    HexCoords pigeonPos_;
    std::optional<HexCoords> prevPigeonPos_;
    float pigeonAngle_ = 0.0f;
};
}
