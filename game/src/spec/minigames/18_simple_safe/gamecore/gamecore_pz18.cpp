#include "spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"

#include "gamecore/puzzle_desc.h"

namespace Gamecore::Puzzles::SimpleSafe
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    static const PuzzleDesc<Model> desc("simple_safe");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}
}
