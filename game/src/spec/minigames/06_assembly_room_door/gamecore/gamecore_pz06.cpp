/*
 * Keeps one item count per door row: filled from the configuration on reset, zeroed by a skip,
 * stored in the save, and read to tell whether the door is solved.
 */
#include "game/src/spec/minigames/06_assembly_room_door/gamecore/gamecore_pz06.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>

namespace Gamecore::Puzzles::AssemblyRoomDoor
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so it is ready whichever file's static initializer asks first.
    static const PuzzleDesc<Model> desc("assembly_room_door");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // The counts come from config_, so this must follow its construction.
    reset();
}

bool Model::isSolved() const
{
    // No rows at all also counts as solved.
    return std::none_of(rowItemCounts_.begin(), rowItemCounts_.end(), [](std::int32_t count) { return count > 0; });
}

void Model::skip()
{
    std::fill(rowItemCounts_.begin(), rowItemCounts_.end(), 0);
}

void Model::resetImpl()
{
    rowItemCounts_.clear();
    for (const std::vector<Config::DoorRow>* door : {&config_.leftDoorRows_, &config_.rightDoorRows_})
    {
        for (const Config::DoorRow& row : *door)
            rowItemCounts_.push_back(static_cast<std::int32_t>(row.items.size()));
    }
}

void Model::serializeImpl(SerializeArchive& arc)
{
    serializePlainContainer(arc, rowItemCounts_);
}
}
