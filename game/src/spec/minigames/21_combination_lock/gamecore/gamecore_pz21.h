#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21_config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::CombinationLock
{
// The model's registration under "combination_lock".
const PuzzleDescBase& registration();

// The digit each of the four drums shows. Open when every drum shows its
// final digit; a drum the configuration names no digits for counts as
// showing them (a lock whose file failed to load is open at once).
class Model : public PuzzleModel
{
public:
    static constexpr const char* clueVariable = "pz21_does_have_clue";

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    // The puzzle panel, with its skip and help, shows as for every game.
    bool isSkipAllowed() const override { return true; }
    // Whether the player has found the clue, which the lock then shows.
    bool hasClue() const;
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    bool fitsConfig() const override;

    std::uint32_t getNumDiscs() const { return std::uint32_t(digits_.size()); }
    // An index out of range is a failed check: 0, or nothing set.
    std::uint32_t getDigit(std::uint32_t disc) const;
    void setDigit(std::uint32_t disc, std::uint32_t digit);
    // Among the drums off their final digit, the one that rolls the most
    // others; the lowest on a tie. None when the lock is open.
    std::optional<std::uint32_t> findHintDisc() const;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;
    void onFinish() override;

private:
    bool hasDisc(std::uint32_t disc) const;
    void setAll(std::uint32_t Config::DiscDigits::*digit);

    Config config_;
    std::vector<std::uint32_t> digits_;
};
}
