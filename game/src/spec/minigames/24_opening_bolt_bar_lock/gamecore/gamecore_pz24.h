#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/gamecore/gamecore_pz24_config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::OpeningBoltBarLock
{
// The model's registration under "opening_bolt_bar_lock".
const PuzzleDescBase& registration();

// The slot the lock-pick stands at and the slots whose lock parts are up, in
// the order they went up: always a beginning of the solve sequence. The lock
// is open when every part is up.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return pushedSlots_.size() == config_.getNumSlots(); }
    bool isSkipAllowed() const override { return true; }
    // Every part up in the sequence's order; the lock-pick stays.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // The current slot is one of the slots and the pushed ones begin the sequence.
    bool fitsConfig() const override;

    std::int32_t getCurrentSlot() const { return currentSlot_; }
    void setCurrentSlot(std::int32_t slot) { currentSlot_ = slot; }
    const std::vector<std::int32_t>& getPushedSlots() const { return pushedSlots_; }
    void addPushedSlot(std::int32_t slot) { pushedSlots_.push_back(slot); }
    void clearPushedSlots() { pushedSlots_.clear(); }
    // Asked only while some part is still down.
    bool isNextInSequence(std::int32_t slot) const;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
    std::int32_t currentSlot_ = 0;
    std::vector<std::int32_t> pushedSlots_;
};
}
