#pragma once

#include <cstdint>

class TiXmlElement;

namespace Gamecore::Puzzles::Pipes
{
// The files give degrees.
inline constexpr float degreesToRadians = 0.017453292f;

// One valve switch: its group and the state it has while the group is
// unturned, and the node's rotations open and closed (radians, never more
// than half a turn apart).
class SwitchConfig
{
public:
    SwitchConfig(std::uint32_t id, std::uint32_t group, bool open, float angleOpen, float angleClosed);
    // Reads a "switch" element; a group not below groupsQuantity or equal
    // angles are logged and thrown.
    SwitchConfig(const TiXmlElement& element, std::uint32_t groupsQuantity);

    std::uint32_t id_ = 0;
    std::uint32_t group_ = 0;
    bool open_ = true;
    float angleOpen_ = 0.0f;
    float angleClosed_ = 0.0f;

private:
    void bringWithinHalfATurn();
};
}
