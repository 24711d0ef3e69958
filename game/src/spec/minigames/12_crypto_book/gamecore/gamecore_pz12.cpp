/*
 * Keeps one piece of play state, the stencil's position, and derives the solved test from it by
 * comparing it with the configured target. Dropping and skipping both copy the target itself into
 * the position, which is why an exact float comparison works. The position is what gets saved,
 * while the start, target and snap distance come from the config.
 */
#include "game/src/spec/minigames/12_crypto_book/gamecore/gamecore_pz12.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/serialize/serialize_archive.h"

namespace Gamecore::Puzzles::CryptoBook
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    static const PuzzleDesc<Model> desc("crypto_book");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // Puts the stencil at its start, so config_ must already be loaded, as the initializer list
    // sees to.
    reset();
}

bool Model::isSolved() const
{
    return stencilPos_.x == config_.getTarget().x && stencilPos_.y == config_.getTarget().y;
}

void Model::skip()
{
    stencilPos_ = config_.getTarget();
}

void Model::dropStencil(const Vector2& position)
{
    const Vector2 offset = position - config_.getTarget();
    stencilPos_ = offset.length() <= config_.getSnapDistance() ? config_.getTarget() : position;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    arc % stencilPos_;
}

void Model::resetImpl()
{
    stencilPos_ = config_.getStart();
}
}
