#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include <array>
#include <optional>
#include <string>

namespace Gamecore::Puzzles::SafeCracking
{
// The safe's settings: the disks' size, the dead zone of a drag, the code
// wanted in the four windows and how long a hint lingers.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz09_safe_cracking";
    static constexpr int numSolutionDigits = 4;

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    // The radius of each disk's digit circle; the disks' centres lie two
    // radii apart.
    float getRadius() const { return settings_.radius; }
    // A drag does not turn its disk while the mouse is this close to its centre.
    float getDangerRadius() const { return settings_.dangerRadius; }
    static constexpr int getNumSolutionDigits() { return numSolutionDigits; }
    // The digit wanted in the window, 0 (left) to 3; -1, which no window
    // shows, for any other number.
    int getSolutionDigit(int index) const;
    // Seconds added to the arrival of every hint flight.
    float getHintExtraPlayTime() const { return settings_.hintExtraPlayTime; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    // What a file that does not load leaves.
    struct Settings
    {
        float radius = 1.0f;
        float dangerRadius = 0.5f;
        std::array<int, numSolutionDigits> solution{1, 2, 3, 4};
        float hintExtraPlayTime = 0.0f;
    };

    Settings settings_;
};
}
