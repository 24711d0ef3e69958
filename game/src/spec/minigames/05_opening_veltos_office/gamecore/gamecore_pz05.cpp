/*
 * Keeps the state of the lock, which is the slot under the lock-pick and the slots set so far, and
 * judges it by the configured solve sequence. A push either adds the next slot of the sequence or
 * clears the set ones, so their count alone tells which slot is next. Saved records bypass the
 * pushes, which is why fitsConfig compares both fields with the configuration again.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::OpeningVeltosOffice
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    static const PuzzleDesc<Model> desc("opening_veltos_office");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // Needs config_ already built, since the default slot is read from it.
    reset();
}

bool Model::fitsConfig() const
{
    const auto count = static_cast<std::int64_t>(config_.getSlotCount());
    // Without slots nothing is shown, wherever the lock-pick stands.
    if (count > 0 && (currentSlot_ < 0 || currentSlot_ >= count))
        return false;
    const std::vector<std::int32_t>& sequence = config_.getSolveSequence();
    // The size goes first: std::equal reads as many elements of the sequence as there are raised
    // slots.
    return raisedSlots_.size() <= sequence.size() &&
           std::equal(raisedSlots_.begin(), raisedSlots_.end(), sequence.begin());
}

bool Model::isNextInSequence(std::int32_t slot) const
{
    const std::vector<std::int32_t>& sequence = config_.getSolveSequence();
    return raisedSlots_.size() < sequence.size() && sequence[raisedSlots_.size()] == slot;
}

bool Model::isRaised(std::int32_t slot) const
{
    return std::find(raisedSlots_.begin(), raisedSlots_.end(), slot) != raisedSlots_.end();
}

Model::Push Model::pushToTop(std::int32_t slot)
{
    // Asked before the sequence, so pushing a set slot again drops nothing.
    if (isRaised(slot))
        return Push::AlreadySet;
    if (isNextInSequence(slot))
    {
        raisedSlots_.push_back(slot);
        return Push::Set;
    }
    if (raisedSlots_.empty())
        return Push::Missed;
    raisedSlots_.clear();
    return Push::MissedDrop;
}

std::int32_t Model::solvedShift() const
{
    const float pause = config_.getAfterSolvedIdleTime();
    // The negated test also catches a NaN pause, ahead of the division.
    if (!(pause > 0.0f))
        return 0;
    // With 0.75 left of a 1.5 pause and a full push of 60 this gives 30.
    const double shift = std::round(double(getAfterSolvedIdleTime()) / pause * config_.getLockpick().maxShift);
    if (!(shift > 0.0))
        return 0;
    // A saved pause longer than the configured one still ends at the top.
    return std::int32_t(std::min(shift, double(config_.getLockpick().maxShift)));
}

void Model::serializeImpl(SerializeArchive& arc)
{
    arc % currentSlot_;
    serializePlainContainer(arc, raisedSlots_);
}

void Model::resetImpl()
{
    currentSlot_ = config_.getLockpick().defaultSlot;
    raisedSlots_.clear();
}
}
