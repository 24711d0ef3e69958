/*
 * Keeps the progress of the bolt lock puzzle and judges it against the solve sequence in its
 * config. The config is loaded before the constructor calls reset(), because resetImpl() takes the
 * starting slot from it. skip(), fitsConfig() and isNextInSequence() look the sequence up through
 * getSolveSlotIndex(), so they agree on the order.
 */
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/gamecore/gamecore_pz24.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

namespace Gamecore::Puzzles::OpeningBoltBarLock
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so initializers in other files may ask for it in whatever order
    // they run.
    static const PuzzleDesc<Model> desc("opening_bolt_bar_lock");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

void Model::skip()
{
    pushedSlots_.clear();
    for (std::size_t k = 0; k < config_.getNumSlots(); ++k)
        pushedSlots_.push_back(config_.getSolveSlotIndex(std::int32_t(k)));
}

bool Model::fitsConfig() const
{
    const auto count = static_cast<std::int64_t>(config_.getNumSlots());
    // Without slots nothing is shown, wherever the lock-pick stands.
    if (count > 0 && (currentSlot_ < 0 || currentSlot_ >= count))
        return false;
    // Tested before the loop so that each lookup there stays inside the sequence, which the config
    // holds to one entry per slot.
    if (std::int64_t(pushedSlots_.size()) > count)
        return false;
    for (std::size_t k = 0; k < pushedSlots_.size(); ++k)
        if (pushedSlots_[k] != config_.getSolveSlotIndex(std::int32_t(k)))
            return false;
    return true;
}

bool Model::isNextInSequence(std::int32_t slot) const
{
    // The number of parts already up is the position of the next one: with two pushed, the entry
    // at position 2 is compared.
    return config_.getSolveSlotIndex(std::int32_t(pushedSlots_.size())) == slot;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    arc % currentSlot_;
    serializePlainContainer(arc, pushedSlots_);
}

void Model::resetImpl()
{
    currentSlot_ = config_.getLockpick().defaultSlotIndex;
    pushedSlots_.clear();
}
}
