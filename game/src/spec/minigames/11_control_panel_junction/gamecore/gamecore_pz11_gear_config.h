#pragma once

#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <optional>
#include <vector>

class TiXmlElement;

namespace Gamecore::Puzzles::ControlPanelJunction
{
class Config;

// A full turn in the single precision every angle of the game is kept in.
inline constexpr float twoPi = 6.2831855f;
// Frames per second below which a gear counts as standing.
inline constexpr float standingSpeed = 0.001f;

enum GearType : std::int32_t
{
    GT_Begin = 0,
    GT_End = 1,
    GT_Free = 2,
    GT_Fixed = 3,
};

// One gear: its kind, its two diameters, its turning animation and where its
// teeth and the gaps between them lie around its centre at frame 0.
class GearConfig
{
public:
    // From a "gear" element; the configuration's pegs are read already.
    // Throws TiXmlExt::Exception after logging what is wrong.
    GearConfig(const TiXmlElement& element, const Config& config);
    // Ten teeth at the centre and no belts, for the built-in settings.
    GearConfig(const Config& config, std::uint32_t id, GearType type, float diameterAttach, float diameterCollision,
               std::optional<std::uint32_t> startPos);

    std::uint32_t id_ = 0;
    GearType type_ = GT_Free;
    // Meshing is tested with the larger one, overlap with the smaller.
    float diameterAttach_ = 0.0f;
    float diameterCollision_ = 0.0f;
    // One full turn.
    std::uint32_t numAnimFrames_ = 1;
    std::vector<Vector2> cogs_;
    std::vector<Vector2> cogSpaces_;
    // Belt partners; only fixed gears have any, and each lists the other.
    std::vector<std::int32_t> connectedGears_;
    // None for the begin and the end gear, which stand on no peg.
    std::optional<std::uint32_t> startPos_;

private:
    void readType(const TiXmlElement& element, const Config& config);
    void readConnected(const TiXmlElement& element);
    void readCogs(const TiXmlElement& element);
};
}
