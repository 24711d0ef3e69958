#pragma once

#include "engine/internals/math/rect.h"
#include "engine/internals/math/vector2.h"
#include "engine/externals/rs/resource_update_callback.h"

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <string>
#include <string_view>

class TiXmlElement;

namespace Gamecore
{
// The settings of the drifting round, read from
// "scenes/ether_world/config_hob.xml": where it runs, the two guide rails
// the objects' rails are blended from, how objects enter, move, scale, fade
// and slow down, how many there are, and the zone hints stop them in.
// Coordinates are in units of the 1024 x 768 screen.
class EtherHobConfig : public ResourceUpdateCallback, private boost::noncopyable
{
public:
    static constexpr const char* configFilePath = "/scenes/ether_world/config_hob.xml";
    // More objects than this, or a longer depth list, is refused: each one
    // costs memory and work every frame.
    static constexpr std::uint32_t maxObjects = 1000;

    // Reads the file once; it is attached to no notifier.
    EtherHobConfig();

    // Reads the file again.
    void resourceChanged(const std::string& path) override;

    // Defaults first, then the file; any failure is logged and leaves the
    // defaults (the hob location's name keeps what was read before it).
    void load();
    void loadFromText(std::string_view text);

    // The rail at r in [0, 1] between the guide rails: its end, and its
    // start pushed back to the screen border and offscreen_length beyond.
    void calcRailLerp(float r, Vector2& start, Vector2& end) const;

    std::string hobLocationName_;
    float offscreenLength_ = 0.0f;
    float startScale_ = 1.0f;
    float endScale_ = 0.0f;
    float fadeOutStart_ = 1.0f;
    Vector2 leftStart_;
    Vector2 leftEnd_;
    Vector2 rightStart_;
    Vector2 rightEnd_;
    std::uint32_t numVisible_ = 1;
    std::uint32_t minVisibleSearchable_ = 1;
    float minDistanceFromEachOther_ = 0.0f;
    float minReappearTime_ = 0.0f;
    float newObjectDelayMin_ = 0.0f;
    float newObjectDelayMax_ = 0.0f;
    float minObjectZ_ = 0.0f;
    float maxObjectZ_ = 1.0f;
    float farScaleMul_ = 1.0f;
    float speedMin_ = 1.0f;
    float speedMax_ = 1.0f;
    float finalSpeedMul_ = 1.0f;
    float speedMulSpeed_ = 1.0f;
    float minMouseDistanceForSlowdownSq_ = 0.0f;
    float slowdownMul_ = 1.0f;
    float slowdownMulSpeed_ = 1.0f;
    std::uint32_t numSearchableObjects_ = 1;
    std::uint32_t numGarbageObjects_ = 2;
    float hintExtraTime_ = 0.0f;
    Rect hintZone_{0, 0, 1024, 768};

private:
    void setDefaults();
    void read(const TiXmlElement& root);
    // The first rule the values break, or none.
    const char* brokenRule() const;
    std::string className() const;
};
}
