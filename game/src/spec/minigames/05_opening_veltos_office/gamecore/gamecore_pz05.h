#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::OpeningVeltosOffice
{
// The model's registration under "opening_veltos_office".
const PuzzleDescBase& registration();

// The lock: the slot under the lock-pick and the slots set so far, always a
// beginning of the solve sequence. It is solved when every slot is set.
class Model : public PuzzleModel
{
public:
    // What pushing a slot's lock part to the top does.
    enum class Push
    {
        AlreadySet,
        Set,        // it was the next slot of the sequence
        Missed,     // a wrong slot, with nothing set to drop
        MissedDrop, // a wrong slot: every set slot dropped
    };

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return raisedSlots_.size() == config_.getSlotCount(); }
    bool isSkipAllowed() const override { return true; }
    void skip() override { raisedSlots_ = config_.getSolveSequence(); }
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // The current slot is one of the slots and the set ones begin the sequence.
    bool fitsConfig() const override;

    bool isNextInSequence(std::int32_t slot) const;
    bool isRaised(std::int32_t slot) const;
    Push pushToTop(std::int32_t slot);

    std::int32_t getCurrentSlot() const { return currentSlot_; }
    void setCurrentSlot(std::int32_t slot) { currentSlot_ = slot; }
    const std::vector<std::int32_t>& getRaisedSlots() const { return raisedSlots_; }

    // How far the lock parts stand pushed while the pause after solving runs
    // out: from the full push down to rest; at rest for a pause of 0.
    std::int32_t solvedShift() const;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
    std::int32_t currentSlot_ = 0;
    std::vector<std::int32_t> raisedSlots_;
};
}
