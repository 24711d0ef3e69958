#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "engine/internals/math/rect.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::OpeningVeltosOffice
{
struct SpringDesc
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    float mass = 0.0f;
};

// The lock-pick: its pictures, how far it pushes and where the cursor is
// held while it travels and while it pushes.
struct LockpickDesc
{
    std::string texture;
    Vector3 position; // only z, the depth, is used
    std::string dragMask;
    Vector3 dragMaskShift;
    std::int32_t defaultSlot = 0;
    std::int32_t maxShift = 0; // a slot is set at exactly this push
    std::int32_t safeVertMoveDistance = 0;
    Rect moveRectHorz;
    Rect moveRectVert;
    SpringDesc moveHorz;
    SpringDesc moveVert;
};

// One slot: a lock part on a spring that lifts a plunger between two planks.
struct LockSlotDesc
{
    std::string lockTexture;
    std::string springTexture;
    std::string plungerTexture;
    std::string leftPlankTexture;
    std::string rightPlankTexture;
    Vector3 springPosition;
    Vector3 lockPosition;
    Vector3 plungerPosition;
    Vector3 leftPlankPosition;
    Vector3 rightPlankPosition;
    Vector2 leftPlankPivot;
    Vector2 rightPlankPivot;
};

// The lock's slots, its lock-pick and the order in which the slots must be
// set. A file whose order is not one of the slots, whose default slot is
// outside them, whose travel rectangle is narrower than them or whose springs
// never come to rest is refused whole.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz05_opening_veltos_office";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    const LockpickDesc& getLockpick() const { return lockpick_; }
    const std::vector<LockSlotDesc>& getSlots() const { return slots_; }
    std::size_t getSlotCount() const { return slots_.size(); }
    // Slot indices from 0, in the order in which they are to be set.
    const std::vector<std::int32_t>& getSolveSequence() const { return solveSequence_; }
    const Vector3& getPlungerParticlesOffset() const { return plungerParticlesOffset_; }

    // The slot whose share of the travel rectangle's width holds the cursor,
    // the edges' beyond counted to the outer slots; none without slots.
    std::optional<std::int32_t> slotUnderCursor(float cursorX) const;

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    void readSlots(const TiXmlElement& root, const std::string& path);
    void readLockpick(const TiXmlElement& root, const std::string& path);
    void readSolveSequence(const TiXmlElement& root);
    void validate() const;

    LockpickDesc lockpick_;
    std::vector<LockSlotDesc> slots_;
    std::vector<std::int32_t> solveSequence_;
    Vector3 plungerParticlesOffset_;
};
}
