/*
 * Holds the rules and saved state of the address device: the date digits, which foil lies in which
 * slot, the locks and the damage. Which foil is where is recorded twice, in the slot's index and
 * busy flag and in the foil's own flag, and callers must change them together. The config sets the
 * sizes of the three lists on reset, and fitsConfig() checks state against it. The puzzle is
 * solved by the right date with locked slots, or as soon as the final sequence starts.
 */
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>

namespace Gamecore::Puzzles::GettingTheAddress
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    // A static inside the function is built on first use, so a caller in another file gets a ready
    // object whatever order the files are initialised in.
    static const PuzzleDesc<Model> desc("getting_the_address");
    return desc;
}

void Model::SlotModel::serialize(SerializeArchive& arc)
{
    // Saving and loading share this code, so the order of the fields here is the order in the
    // archive.
    serializeNested(arc, foilIndex_,
                    [](SerializeArchive& a, std::optional<std::uint32_t>& index) { serializeOptional(a, index); });
    arc % locked_ % busy_;
}

void Model::FoilModel::serialize(SerializeArchive& arc)
{
    arc % inSlot_;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), cfg_(*this, configPath)
{
    reset();
}

// With no slots all_of is true, and the right date alone solves the puzzle.
bool Model::isSolved() const
{
    if (finalSequenceStarted_)
        return true;
    return isDateCorrect() &&
           std::all_of(slots_.begin(), slots_.end(), [](const SlotModel& slot) { return slot.locked_; });
}

// Works in two passes. The first takes wrong foils out of the open slots, the second fills and
// locks them; a foil freed from a later slot can thus serve an earlier one. With blue foil 1 in
// red slot 0, foil 1 is freed, foil 0 goes into slot 0, which locks, and foil 1 goes into slot 1,
// which stays open for the device's last run.
void Model::skip()
{
    digitsBlink_ = false;
    ORB_CHECK(date_.size() == cfg_.getNumDateDigits());
    for (std::size_t i = 0; i < std::min(date_.size(), cfg_.getNumDateDigits()); ++i)
        date_[i] = cfg_.getDateDigit(i);

    std::optional<std::size_t> lastNotLockedSlot;
    for (std::size_t i = 0; i < slots_.size(); ++i)
    {
        SlotModel& slot = slots_[i];
        if (slot.locked_)
            continue;
        lastNotLockedSlot = i;
        if (slot.foilIndex_ && !holdsRightFoil(i))
        {
            if (hasFoil(*slot.foilIndex_))
                foil_[*slot.foilIndex_].inSlot_ = false;
            slot.foilIndex_.reset();
            slot.busy_ = false;
        }
    }

    for (std::size_t i = 0; i < slots_.size(); ++i)
    {
        SlotModel& slot = slots_[i];
        if (slot.locked_)
            continue;
        if (!slot.busy_)
        {
            const std::string& color = cfg_.getSlotTargetColor(i);
            std::optional<std::uint32_t> free;
            for (std::size_t f = 0; f < foil_.size() && !free; ++f)
                if (!foil_[f].inSlot_ && cfg_.getFoilColor(f) == color)
                    free = std::uint32_t(f);
            // No free foil of this colour: the slot stays empty and unlocked.
            if (!free)
                continue;
            foil_[*free].inSlot_ = true;
            slot.busy_ = true;
            slot.foilIndex_ = free;
        }
        ORB_CHECK(lastNotLockedSlot);
        // The last open slot is filled but not locked, so that the device still has a run to make.
        if (lastNotLockedSlot != i)
            slot.locked_ = true;
    }

    skipDamage();
}

// The stages the slots locked by the skip reach; the device's last run adds
// the one for the last slot.
void Model::skipDamage()
{
    // Without slots every threshold would count as reached.
    if (slots_.empty())
        return;
    // One less than the slots, for the last one is still open: two slots give 1, which reaches a
    // threshold of 1 but not of 2.
    const std::size_t locked = slots_.size() - 1;
    const auto reached = [locked](const Config::DamageStage& stage) { return stage.threshold <= locked; };
    if (!cracked_ && reached(cfg_.getCrackStage()))
        cracked_ = true;
    if (!deformed_ && reached(cfg_.getDeformStage()))
        deformed_ = true;
    // Hot goes before melt, because melt() checks hot_ and then clears it.
    if (!hot_ && reached(cfg_.getHotStage()))
        makeHot();
    if (!melted_ && reached(cfg_.getMeltStage()))
        melt();
}

bool Model::fitsConfig() const
{
    // The sizes come first: the checks below index by foil and rely on them.
    if (slots_.size() != cfg_.getNumSlots() || foil_.size() != cfg_.getNumFoils() ||
        date_.size() != cfg_.getNumDateDigits())
        return false;
    // Each foil lies in its pack or in exactly one slot, and a slot is busy
    // and locked only with a foil: else a foil is lost or shown twice.
    std::vector<unsigned> holders(foil_.size(), 0);
    for (const SlotModel& slot : slots_)
    {
        if (slot.busy_ != slot.foilIndex_.has_value() || (slot.locked_ && !slot.foilIndex_))
            return false;
        if (!slot.foilIndex_)
            continue;
        if (*slot.foilIndex_ >= foil_.size())
            return false;
        ++holders[*slot.foilIndex_];
    }
    // If two slots named foil 2, its count would be 2 and match neither 1 nor 0, so the state is
    // refused.
    for (std::size_t i = 0; i < foil_.size(); ++i)
        if (holders[i] != (foil_[i].inSlot_ ? 1u : 0u))
            return false;
    return std::all_of(date_.begin(), date_.end(), [](std::uint8_t digit) { return digit <= 9; });
}

// Reports an index out of range and returns false for it, so the getters fall back to a default
// and the setters do nothing.
bool Model::hasSlot(std::size_t slotIndex) const
{
    ORB_CHECK_AS(slotIndex < slots_.size(), "slotIndex < slots_.size()");
    return slotIndex < slots_.size();
}

bool Model::hasFoil(std::size_t foilIndex) const
{
    ORB_CHECK_AS(foilIndex < foil_.size(), "foilIndex < foil_.size()");
    return foilIndex < foil_.size();
}

bool Model::hasDigit(std::size_t position) const
{
    ORB_CHECK_AS(position < date_.size(), "position < date_.size()");
    return position < date_.size();
}

std::optional<std::uint32_t> Model::getSlotFoilIndex(std::size_t slotIndex) const
{
    return hasSlot(slotIndex) ? slots_[slotIndex].foilIndex_ : std::nullopt;
}

void Model::setSlotFoil(std::size_t slotIndex, std::optional<std::uint32_t> foilIndex)
{
    if (hasSlot(slotIndex))
        slots_[slotIndex].foilIndex_ = foilIndex;
}

void Model::setSlotLocked(std::size_t slotIndex)
{
    if (hasSlot(slotIndex))
        slots_[slotIndex].locked_ = true;
}

bool Model::isSlotLocked(std::size_t slotIndex) const
{
    return hasSlot(slotIndex) && slots_[slotIndex].locked_;
}

bool Model::isSlotBusy(std::size_t slotIndex) const
{
    return hasSlot(slotIndex) && slots_[slotIndex].busy_;
}

void Model::setSlotBusy(std::size_t slotIndex, bool busy)
{
    if (hasSlot(slotIndex))
        slots_[slotIndex].busy_ = busy;
}

// Compares colours, not indices, so either of two blue foils is right for a blue slot. An empty
// slot is never right.
bool Model::holdsRightFoil(std::size_t slotIndex) const
{
    const std::optional<std::uint32_t> foil = getSlotFoilIndex(slotIndex);
    return foil && *foil < cfg_.getNumFoils() && cfg_.getFoilColor(*foil) == cfg_.getSlotTargetColor(slotIndex);
}

bool Model::isFoilInSlot(std::size_t foilIndex) const
{
    return hasFoil(foilIndex) && foil_[foilIndex].inSlot_;
}

void Model::setFoilInSlot(std::size_t foilIndex, bool inSlot)
{
    if (hasFoil(foilIndex))
        foil_[foilIndex].inSlot_ = inSlot;
}

// An empty slot does not match, since an optional without a value differs from any index.
std::optional<std::size_t> Model::findSlotOfFoil(std::size_t foilIndex) const
{
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].foilIndex_ == foilIndex)
            return i;
    return std::nullopt;
}

std::size_t Model::countLockedSlots() const
{
    return std::size_t(std::count_if(slots_.begin(), slots_.end(), [](const SlotModel& slot) { return slot.locked_; }));
}

std::uint8_t Model::getDateDigit(std::size_t position) const
{
    return hasDigit(position) ? date_[position] : 0;
}

// A digit above 9 is dropped and the old one kept, which preserves the range fitsConfig() checks.
void Model::setDateDigit(std::size_t position, std::uint8_t digit)
{
    ORB_CHECK(digit <= 9);
    if (digit <= 9 && hasDigit(position))
        date_[position] = digit;
}

bool Model::isDateCorrect() const
{
    ORB_CHECK(date_.size() == cfg_.getNumDateDigits());
    if (date_.size() != cfg_.getNumDateDigits())
        return false;
    for (std::size_t i = 0; i < date_.size(); ++i)
        if (date_[i] != cfg_.getDateDigit(i))
            return false;
    return true;
}

void Model::makeHot()
{
    ORB_CHECK(!melted_);
    hot_ = true;
}

// Hot and melted exclude each other, so the one flag replaces the other.
void Model::melt()
{
    ORB_CHECK(hot_);
    melted_ = true;
    hot_ = false;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    serializePlainContainer(arc, slots_);
    serializePlainContainer(arc, foil_);
    serializePlainContainer(arc, date_);
    arc % cracked_ % deformed_ % hot_ % melted_ % digitsBlink_;
    // A run is not saved: a game loaded in the middle of the last one plays it again.
    if (arc.isLoading())
        finalSequenceStarted_ = false;
}

// Takes the list sizes from the config. The date starts as zeros and the digits blink until the
// first change.
void Model::resetImpl()
{
    date_.assign(cfg_.getNumDateDigits(), 0);
    slots_.assign(cfg_.getNumSlots(), SlotModel());
    foil_.assign(cfg_.getNumFoils(), FoilModel());
    cracked_ = false;
    deformed_ = false;
    hot_ = false;
    melted_ = false;
    finalSequenceStarted_ = false;
    digitsBlink_ = true;
}
}
