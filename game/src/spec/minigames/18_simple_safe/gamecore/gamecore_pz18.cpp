#include "spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"

#include "gamecore/puzzle_desc.h"

namespace Gamecore::Puzzles::SimpleSafe
{
namespace
{
const PuzzleDesc<Model> registration("simple_safe");
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}
}
