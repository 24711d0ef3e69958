#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16_config.h"

#include "engine/internals/serialize/serializable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::GettingTheAddress
{
// The model's registration under "getting_the_address".
const PuzzleDescBase& registration();

// Which foil lies in which slot, which slots the device has locked, the date
// on the wheels and how far the device is damaged. Solved when every slot is
// locked and the date is right, or from the moment the run over the last
// slot has begun (not saved).
class Model : public PuzzleModel
{
public:
    struct SlotModel final : Serializable
    {
        void serialize(SerializeArchive& arc) override;

        std::optional<std::uint32_t> foilIndex_;
        // Never cleared again.
        bool locked_ = false;
        // Kept equal to the presence of foilIndex_.
        bool busy_ = false;
    };

    struct FoilModel final : Serializable
    {
        void serialize(SerializeArchive& arc) override;

        // False: the foil lies in its pack.
        bool inSlot_ = false;
    };

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // Puts right foils into the slots and sets the date, but leaves the last
    // unlocked slot for the device to lock: its run ends the puzzle.
    void skip() override;
    Config& getConfig() override { return cfg_; }
    const Config& getConfig() const { return cfg_; }
    bool fitsConfig() const override;

    // An index beyond the lists is a failed check that changes nothing and
    // answers none or false.
    std::optional<std::uint32_t> getSlotFoilIndex(std::size_t slotIndex) const;
    void setSlotFoil(std::size_t slotIndex, std::optional<std::uint32_t> foilIndex);
    void setSlotLocked(std::size_t slotIndex);
    bool isSlotLocked(std::size_t slotIndex) const;
    bool isSlotBusy(std::size_t slotIndex) const;
    void setSlotBusy(std::size_t slotIndex, bool busy);
    // Whether the slot holds a foil of its target colour.
    bool holdsRightFoil(std::size_t slotIndex) const;
    bool isFoilInSlot(std::size_t foilIndex) const;
    void setFoilInSlot(std::size_t foilIndex, bool inSlot);
    // The lowest slot holding that foil.
    std::optional<std::size_t> findSlotOfFoil(std::size_t foilIndex) const;
    std::size_t countLockedSlots() const;
    std::size_t getNumSlots() const { return slots_.size(); }
    std::size_t getNumFoils() const { return foil_.size(); }

    const std::vector<std::uint8_t>& getDate() const { return date_; }
    std::uint8_t getDateDigit(std::size_t position) const;
    // A digit above 9 is a failed check that changes nothing.
    void setDateDigit(std::size_t position, std::uint8_t digit);
    bool isDateCorrect() const;

    bool isCracked() const { return cracked_; }
    void setCracked(bool cracked) { cracked_ = cracked; }
    bool isDeformed() const { return deformed_; }
    void setDeformed(bool deformed) { deformed_ = deformed; }
    bool isHot() const { return hot_; }
    bool isMelted() const { return melted_; }
    void makeHot();
    // Melting ends the glow.
    void melt();
    bool isDigitsBlink() const { return digitsBlink_; }
    void setDigitsBlink(bool blink) { digitsBlink_ = blink; }
    bool isFinalSequenceStarted() const { return finalSequenceStarted_; }
    void setFinalSequenceStarted(bool started) { finalSequenceStarted_ = started; }

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    bool hasSlot(std::size_t slotIndex) const;
    bool hasFoil(std::size_t foilIndex) const;
    bool hasDigit(std::size_t position) const;
    void skipDamage();

    Config cfg_;
    std::vector<SlotModel> slots_;
    std::vector<FoilModel> foil_;
    std::vector<std::uint8_t> date_;
    bool cracked_ = false;
    bool deformed_ = false;
    bool hot_ = false;
    bool melted_ = false;
    bool digitsBlink_ = true;
    bool finalSequenceStarted_ = false;
};
}
