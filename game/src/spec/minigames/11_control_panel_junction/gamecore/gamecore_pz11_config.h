#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_gear_config.h"

#include "engine/internals/math/vector2.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Gamecore::Puzzles::ControlPanelJunction
{
// A peg seen at (x, y) on the screen; all distance tests use (x2d, y2d).
struct PegConfig
{
    float x = 0.0f;
    float y = 0.0f;
    float x2d = 0.0f;
    float y2d = 0.0f;
};

// The gear train: pegs, gears and the pegs free gears belong on, the sounds
// and the depth layout of the pictures.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz11_gears";
    static constexpr std::uint32_t noGear = std::numeric_limits<std::uint32_t>::max();
    // More teeth than any picture shows: the load refuses them before it
    // makes room for them.
    static constexpr std::uint32_t maxCogs = 1000;

    struct GearsSound
    {
        std::uint32_t minNumGears = 0;
        std::string path;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    std::uint32_t getNumGears() const { return std::uint32_t(gears_.size()); }
    std::uint32_t getNumPegs() const { return std::uint32_t(pegs_.size()); }
    // Indices must lie within the lists.
    const GearConfig& getGear(std::uint32_t index) const { return gears_[index]; }
    const PegConfig& getPeg(std::uint32_t index) const { return pegs_[index]; }
    // The loop for that many turning gears: the entry with the largest
    // minimum not above count, the first of equal ones; empty for none.
    const std::string& getGearsSoundName(std::uint32_t count) const;
    // Counts the loads, so that what was worked out from the settings can
    // tell they changed.
    std::uint32_t getGeneration() const { return generation_; }

    std::vector<PegConfig> pegs_;
    float pegDiameter_ = 1.0f;
    Vector2 beginPosition_;
    Vector2 beginPosition2d_;
    Vector2 endPosition_;
    Vector2 endPosition2d_;
    std::vector<GearConfig> gears_;
    std::uint32_t beginGearId_ = noGear;
    std::uint32_t endGearId_ = noGear;
    // The largest rim gap at which two gears mesh.
    float attachThreshold_ = 0.0f;
    // The begin gear's frames per second.
    float rotationSpeed_ = 0.0f;
    float takenZOffset_ = 0.0f;
    float leftZ_ = 0.0f;
    float zStep_ = 0.0f;
    CrcString freeGearBlockedReactive_{""};
    // (gear, peg) pairs.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> solution_;
    std::string pickSound_;
    std::string putSound_;
    std::string blockedSound_;
    std::string winSound_;
    std::vector<GearsSound> gearsSounds_;
    float exitFadeTime_ = 0.0f;

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    // The built-in settings: five pegs and four gears that stay in force when
    // the file cannot be read.
    void clearImpl() override;

private:
    std::uint32_t generation_ = 0;

    void readSounds(const TiXmlElement& root, const std::string& path);
    void readPegs(const TiXmlElement& root);
    void readGears(const TiXmlElement& root);
    void checkGearTotals(std::uint32_t quantity) const;
    void checkBelts() const;
    void readSolution(const TiXmlElement& root);
};
}
