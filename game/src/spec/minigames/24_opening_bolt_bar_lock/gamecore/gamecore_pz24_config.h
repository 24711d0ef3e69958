#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include "engine/internals/math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::OpeningBoltBarLock
{
// The lock-pick's pictures and how far the cursor moves it.
struct LockpickDesc
{
    std::string texture;
    // Only z, the depth, is used: the lock-pick stands at its slot.
    Vector3 position{0.0f, 0.0f, 0.0f};
    // Its opaque pixels are where the lock-pick is taken.
    std::string dragMask;
    Vector3 maskOffset{0.0f, 0.0f, 0.0f};
    std::int32_t defaultSlotIndex = 0;
    // A lock part pushed this far up is fully up.
    std::int32_t yMaxShift = 0;
    std::int32_t safeVertMoveDistance = 0;
    std::int32_t moveToSlotDistance = 0;
};

// One slot: a lock part hanging under a spring, and the lamp that shows it up.
struct SlotDesc
{
    std::string lockTexture;
    std::string springTexture;
    Vector3 springPosition{0.0f, 0.0f, 0.0f};
    Vector3 lockPosition{0.0f, 0.0f, 0.0f};
    std::string lampName;
};

// The bolt-bar lock's slots from left to right, its lock-pick and the order
// in which the lock parts must go up. A file whose order does not name each
// slot once, or whose default slot is not one of them, is refused whole.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz24_opening_veltos_office";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    const LockpickDesc& getLockpick() const { return lockpick_; }
    std::size_t getNumSlots() const { return slots_.size(); }
    // The index must be one of the slots.
    const SlotDesc& getSlot(std::size_t index) const { return slots_[index]; }
    // The slot (from 0) at that place of the sequence; a place outside it is
    // a failed check answered with -1.
    std::int32_t getSolveSlotIndex(std::int32_t position) const;
    float getMoveToSlotTime() const { return moveToSlotTime_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    void readSlots(const TiXmlElement& root, const std::string& path);
    void readLockpick(const TiXmlElement& root, const std::string& path);
    void readSolveSequence(const TiXmlElement& root);
    void check() const;

    LockpickDesc lockpick_;
    std::vector<SlotDesc> slots_;
    std::vector<std::int32_t> solveSequence_;
    // Read and kept; the play slides on its spring instead.
    float moveToSlotTime_ = 1.0f;
};
}
