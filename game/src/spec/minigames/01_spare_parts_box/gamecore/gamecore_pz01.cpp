/*
 * Keeps the box's progress as a single index, which a reset puts at the last configured pair and
 * each completed pair lowers by one.
 */
#include "game/src/spec/minigames/01_spare_parts_box/gamecore/gamecore_pz01.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/serialize/serialize_archive.h"

namespace Gamecore::Puzzles::SparePartsBox
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    static const PuzzleDesc<Model> desc("spare_parts_box");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

bool Model::fitsConfig() const
{
    // With 3 pairs, -1 to 2 fit. The cast keeps the comparison signed; against an unsigned size,
    // -1 would turn into a huge value.
    return lastOpenPair_ >= -1 && lastOpenPair_ < std::int32_t(config_.getPairs().size());
}

void Model::completeLastOpenPair()
{
    if (lastOpenPair_ >= 0)
        --lastOpenPair_;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    arc % lastOpenPair_ % firstClickShown_;
}

void Model::resetImpl()
{
    // Three pairs give 2; no pairs give -1, which already counts as solved.
    lastOpenPair_ = std::int32_t(config_.getPairs().size()) - 1;
    firstClickShown_ = false;
}
}
