/*
 * Holds the X-ray's progress as a list of switches and two flags. Reset clears them, skip sets
 * them to the finished state, and one archive function serves both saving and loading. Loading
 * accepts whatever count the record gives, so the list's length must be checked afterwards through
 * fitsConfig.
 */
#include "game/src/spec/minigames/23_x_ray/gamecore/gamecore_pz23.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/serialize/dummy_serializable.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

namespace Gamecore::Puzzles::XRay
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

// A count, then every switch as a bool.
void serializeSwitches(SerializeArchive& arc, std::vector<bool>& switches)
{
    serializeNested(arc, switches, [](SerializeArchive& a, std::vector<bool>& values) {
        if (a.isSaving())
        {
            SerializeContainers::saveCount(a, values.size());
            for (bool on : values)
                a % on;
        }
        else if (a.isLoading())
        {
            values.clear();
            for (std::int32_t i = 0, count = SerializeContainers::loadCount(a); i < count; ++i)
            {
                bool on = false;
                a % on;
                values.push_back(on);
            }
        }
    });
}
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so it exists whichever file's static objects are initialised first.
    static const PuzzleDesc<Model> desc("x_ray");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // Called from this constructor because in the base's the virtual resetImpl would not yet reach
    // this class.
    reset();
}

void Model::skip()
{
    rewardTaken_ = true;
    solved_ = true;
    switches_.assign(solution.begin(), solution.end());
}

std::optional<std::size_t> Model::firstWrongSwitch() const
{
    // Bounded by both lengths, as a loaded list may be shorter or longer. All switches off gives
    // 1.
    for (std::size_t i = 0; i < switches_.size() && i < solution.size(); ++i)
        if (switches_[i] != solution[i])
            return i;
    return std::nullopt;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // This order is the layout of the record.
    arc % rewardTaken_;
    serializeSwitches(arc, switches_);
    arc % solved_;
}

void Model::resetImpl()
{
    rewardTaken_ = false;
    solved_ = false;
    switches_.assign(switchCount, false);
}
}
