#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_config.h"

#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::ControlPanelJunction
{
// The model's registration under "control_panel_junction".
const PuzzleDescBase& registration();

// Gears (by index) left out of the train, such as the one the player holds.
using GearSet = std::set<std::uint32_t>;

// Which peg each gear stands on and how far it has turned, and the rules of
// the train: which gears mesh or share a belt, where a gear may stand, and how
// fast each turns when the begin gear drives. Solved once the end gear has
// been found turning. An index beyond the lists is a failed check that
// changes nothing and answers zero or none.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return solved_; }
    bool isSkipAllowed() const override { return true; }
    // Puts every gear of the solution on its peg and moves a gear it displaces
    // to the first free peg where it fits; the next speed query finds the
    // train solved when the solution drives the end gear.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    bool fitsConfig() const override;

    std::uint32_t getGearPositionIndex(std::uint32_t gear) const;
    // Pegs of free and fixed gears; the begin and the end gear keep 0.
    void setGearPositionIndex(std::uint32_t gear, std::uint32_t position);
    Vector2 getGearPositionVisual(std::uint32_t gear) const;
    Vector2 getGearPositionCollision(std::uint32_t gear) const;
    // The lowest free or fixed gear on the peg.
    std::optional<std::uint32_t> findGearOnPeg(std::uint32_t peg) const;

    // In [0, the gear's frame count).
    float getGearFrame(std::uint32_t gear) const;
    void setGearFrame(std::uint32_t gear, float frame);
    // The whole frames turned, in radians.
    float getGearAngle(std::uint32_t gear) const;

    // By a belt, or by rims no farther apart than the threshold; meshed, when
    // asked for, tells which.
    bool areGearsAttached(std::uint32_t first, std::uint32_t second, bool* meshed = nullptr) const;
    // Whether the gear may stand with its centre at the collision position:
    // it overlaps no other gear and no peg but the one given (touching is allowed).
    bool testGearPosition(std::uint32_t gear, const Vector2& position, std::optional<std::uint32_t> peg) const;
    // Frames per second, signed, through the first path found breadth first
    // from the begin gear, lower indices first; excluded gears neither turn
    // nor pass the turn on. Finding the end gear turning solves the puzzle.
    float getGearSpeed(std::uint32_t gear, const GearSet& excluded);
    // Every gear's speed as getGearSpeed gives it, found in one pass and kept
    // while no gear moves to another peg and the settings stay: the frame
    // step asks for them every frame. The end gear found turning solves.
    const std::vector<float>& getGearSpeeds(const GearSet& excluded);
    std::uint32_t countRotatingGears(const GearSet& excluded);
    // Advances the gear's frame by its speed over dt; false, changing nothing,
    // when it moves less than a thousandth of a frame.
    bool turnGear(std::uint32_t gear, float dt, const GearSet& excluded);
    // As turnGear, by frames already worked out from the speed.
    bool advanceGear(std::uint32_t gear, float frames);

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    bool hasGear(std::uint32_t gear) const;
    bool standsOnPeg(std::uint32_t gear) const;
    const std::vector<float>& speedsWithout(const GearSet& excluded);
    void forgetSpeeds() { speedsKnown_ = false; }
    // The peg's position, or none for a peg beyond the list (a failed check).
    std::optional<PegConfig> pegOf(std::uint32_t gear) const;
    // Where the gear stands, seen or in collision coordinates.
    Vector2 positionOf(std::uint32_t gear, bool collision) const;

    Config config_;
    std::vector<std::uint32_t> gearPositions_;
    std::vector<float> gearFrames_;
    bool solved_ = false;
    std::vector<float> speeds_;
    std::vector<std::uint32_t> speedsExcluded_;
    std::uint32_t speedsGeneration_ = 0;
    bool speedsKnown_ = false;
};
}
