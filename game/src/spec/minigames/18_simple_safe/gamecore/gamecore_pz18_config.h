#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::SimpleSafe
{
// The handle turns in 60 positions; clockwise on screen counts up.
enum RotationDir : std::int32_t
{
    RD_CW = 0,
    RD_CCW = 1,
};

inline constexpr std::uint32_t handlePositions = 60;

// The safe's combination, a turning direction and a position to stop at per
// step, and how its hint shows.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz18_simple_safe";

    struct RotationStep
    {
        RotationDir dir_ = RD_CW;
        std::uint32_t value = 0;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    const std::vector<RotationStep>& getSteps() const { return steps_; }
    // The point of the handle's picture, from its top-left corner, that
    // stands for position 0.
    const Vector2& getHandleZeroPos() const { return handleZeroPos_; }
    // Alpha per second of the hint arrow's fades.
    float getHintFadeSpeed() const { return hintFadeSpeed_; }
    // Seconds the arrow stays fully shown.
    float getHintShowTime() const { return hintShowTime_; }
    // Seconds added to the effects where the hint arrives.
    float getExtraPlayTime() const { return extraPlayTime_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    std::vector<RotationStep> steps_;
    Vector2 handleZeroPos_{0.0f, 0.0f};
    float hintFadeSpeed_ = 1.0f;
    float hintShowTime_ = 1.0f;
    float extraPlayTime_ = 0.0f;
};
}
