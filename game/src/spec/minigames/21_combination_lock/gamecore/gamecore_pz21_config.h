#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "game/src/spec/minigames/discs/disc_dependences.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::CombinationLock
{
// The lock's four number drums: each one's digit after a reset and the digit
// that opens the lock, and which drums roll with which (in digits per digit).
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz21_combination_lock";
    static constexpr std::uint32_t discCount = 4;

    struct DiscDigits
    {
        std::uint32_t disc = 0;
        std::uint32_t start = 0;
        std::uint32_t final = 0;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    // The n-th for disc n: four after a load, none after a failed one.
    const std::vector<DiscDigits>& getRotations() const { return rotations_; }
    const Discs::Dependences& getDependences() const { return dependences_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    std::vector<DiscDigits> rotations_;
    Discs::Dependences dependences_;
};
}
