#pragma once

#include <cstdint>
#include <map>
#include <vector>

class TiXmlElement;

// What the turning-disc games share of their settings: which discs follow a
// disc, and by how much of its turn.
namespace Gamecore::Puzzles::Discs
{
struct Dependence
{
    // The disc that follows.
    std::uint32_t id_ = 0;
    // Its turn per unit the driving disc turns; may be negative.
    float multiplier_ = 0.0f;
};

// By driving disc, its followers in file order.
using Dependences = std::map<std::uint32_t, std::vector<Dependence>>;

// Reads the required "dependences" element of root: "disc" children (attribute
// "id") holding "dependence" children ("id", "multiplier"). A disc id not below
// discCount, or a multiplier that is not a finite number, is logged and thrown
// as a TiXmlExt::Exception, as the checked readers do for what is missing.
Dependences readDependences(const TiXmlElement& root, std::uint32_t discCount);

// The followers of a disc; none when it drives no disc.
const std::vector<Dependence>* followersOf(const Dependences& dependences, std::uint32_t disc);

// The first dependence of follower on disc; none when disc does not drive it.
const Dependence* findDependence(const Dependences& dependences, std::uint32_t disc, std::uint32_t follower);

// Carries a turn of delta units of disc to its direct followers, in list
// order: move(follower, multiplier * delta). Followers' own followers stay.
template <class Move>
void carryTurn(const Dependences& dependences, std::uint32_t disc, float delta, Move&& move)
{
    if (const std::vector<Dependence>* followers = followersOf(dependences, disc))
        for (const Dependence& dependence : *followers)
            move(dependence.id_, dependence.multiplier_ * delta);
}

// Reads an unsigned disc id that must lie below discCount.
std::uint32_t readDiscId(const TiXmlElement& element, const char* attribute, std::uint32_t discCount);
}
