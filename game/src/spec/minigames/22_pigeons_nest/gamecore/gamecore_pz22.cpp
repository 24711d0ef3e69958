/*
 * Holds the rules of the nest as a count of removed branches, from which the next one is derived,
 * and a flag for the stamp.
 */
#include "game/src/spec/minigames/22_pigeons_nest/gamecore/gamecore_pz22.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/serialize/serialize_archive.h"

#include "engine/internals/logger/logger.h"

namespace Gamecore::Puzzles::PigeonsNest
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so callers in different files share one description whatever their
    // start-up order.
    static const PuzzleDesc<Model> desc("pigeons_nest");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

void Model::skip()
{
    progress_ = static_cast<std::uint32_t>(getBranchCount());
    stamped_ = true;
}

std::optional<std::size_t> Model::nextBranch() const
{
    // Also keeps the unsigned subtraction below from wrapping. With 3 branches, progress 0, 1 and
    // 2 give 2, 1 and 0.
    if (progress_ >= getBranchCount())
        return std::nullopt;
    return getBranchCount() - progress_ - 1;
}

void Model::removeNextBranch()
{
    ORB_CHECK(nextBranch());
    if (nextBranch())
        ++progress_;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // Only the count is archived, so loading has to clear a flag left from earlier play.
    arc % progress_;
    if (arc.isLoading())
        stamped_ = false;
}

void Model::resetImpl()
{
    progress_ = 0;
    stamped_ = false;
}
}
