/*
 * Keeps the state of the chase and moves the pigeon within it. Ordinary moves and skips both go
 * through movePigeon, so the previous hex is recorded the same way, and being solved is read off
 * the position instead of being stored.
 */
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/dummy_serializable.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

namespace Gamecore::Puzzles::PigeonCatch
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

void serializeHex(SerializeArchive& arc, HexCoords& hex)
{
    serializeNested(arc, hex, [](SerializeArchive& a, HexCoords& value) { a % value.first % value.second; });
}
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so it is ready whichever file's static objects are initialised
    // first.
    static const PuzzleDesc<Model> desc("pigeon_catch");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // Needs config_ to be complete, since the start hex comes from it.
    reset();
}

bool Model::isSolved() const
{
    // The board test comes first, so the type is asked only for hexes on the board.
    return config_.isOnBoard(pigeonPos_) && config_.getHexType(pigeonPos_) == HexType::Cage;
}

void Model::skip()
{
    movePigeon(config_.getCagePos());
    pigeonAngle_ = config_.getSkipPigeonAngle();
}

bool Model::isStandable(const HexCoords& hex) const
{
    return config_.isOnBoard(hex) && config_.getHexType(hex) != HexType::Blocked;
}

bool Model::fitsConfig() const
{
    return isStandable(pigeonPos_) && (!prevPigeonPos_ || isStandable(*prevPigeonPos_));
}

void Model::movePigeon(const HexCoords& newPos)
{
    ORB_CHECK(newPos != pigeonPos_);
    prevPigeonPos_ = pigeonPos_;
    pigeonPos_ = newPos;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // Saving and loading share this order; changing it changes the saved format.
    serializeHex(arc, pigeonPos_);
    serializeNested(arc, prevPigeonPos_, [](SerializeArchive& a, std::optional<HexCoords>& previous) {
        serializeOptional(a, previous, serializeHex);
    });
    arc % pigeonAngle_;
}

void Model::resetImpl()
{
    pigeonPos_ = config_.getPigeonStartPos();
    prevPigeonPos_.reset();
    pigeonAngle_ = 0.0f;
}
}
