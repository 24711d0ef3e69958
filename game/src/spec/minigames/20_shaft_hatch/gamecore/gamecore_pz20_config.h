#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "game/src/spec/minigames/discs/disc_dependences.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::ShaftHatch
{
// The hatch's four discs: the turns that build the starting position from
// the open one, which discs follow which, the hint rules and the glow's and
// hint's timing. Angles are radians.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz20_shaft_hatch";
    static constexpr std::uint32_t discCount = 4;

    struct StartRotation
    {
        std::uint32_t disc = 0;
        float angle = 0.0f;
    };

    struct HintDesc
    {
        // The disc the hint is about.
        std::uint32_t wrongDisc = 0;
        // The disc to turn to fix it.
        std::uint32_t hintDisc = 0;
        // Of the arc round the hint disc's centre, in scene units.
        float radius = 0.0f;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    const std::vector<StartRotation>& getStartRotations() const { return startRotations_; }
    const Discs::Dependences& getDependences() const { return dependences_; }
    const std::vector<HintDesc>& getHints() const { return hints_; }
    // Units of glow per second.
    float getGlowFadeInSpeed() const { return glowFadeInSpeed_; }
    float getGlowFadeOutSpeed() const { return glowFadeOutSpeed_; }
    // Seconds added to the effects where a hint arrives.
    float getExtraTime() const { return extraTime_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    std::vector<StartRotation> startRotations_;
    Discs::Dependences dependences_;
    std::vector<HintDesc> hints_;
    float glowFadeInSpeed_ = 1.0f;
    float glowFadeOutSpeed_ = 1.0f;
    float extraTime_ = 0.0f;
};
}
