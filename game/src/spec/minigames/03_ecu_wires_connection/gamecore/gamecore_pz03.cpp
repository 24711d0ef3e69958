/*
 * Keeps the pin on each side of each cleat and decides from the pins' colours whether the board is
 * solved. The config supplies the start pins for a reset, the solution pins for a skip and the
 * colours for the solved test, so the connection list runs parallel to its cleats. A loaded record
 * replaces that list, and fitsConfig tells whether its indices can be used with the current
 * config.
 */
#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>
#include <cstdint>

namespace Gamecore::Puzzles::ECUWiresConnection
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

// A present pin is stored as an unsigned 32-bit value.
void serializePin(SerializeArchive& arc, std::optional<int>& pin)
{
    // A stored -1 becomes 4294967295 and comes back as -1, so a loaded pin still needs pinFits.
    serializeOptional(arc, pin, [](SerializeArchive& a, int& value) {
        auto stored = static_cast<std::uint32_t>(value);
        a % stored;
        value = static_cast<int>(stored);
    });
}

bool pinFits(const std::optional<int>& pin, std::size_t count)
{
    return !pin || (*pin >= 0 && static_cast<std::size_t>(*pin) < count);
}
}

const PuzzleDescBase& registration()
{
    // A function-local static is built on the first call, so a static initialiser in another file
    // can call this at any point.
    static const PuzzleDesc<Model> desc("ecu_wires_connection");
    return desc;
}

void Model::CleatConnection::serialize(SerializeArchive& arc)
{
    serializePin(arc, left);
    serializePin(arc, right);
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // The initialiser list has loaded the config by now, so the start pins are there to read.
    reset();
}

bool Model::isSolved() const
{
    return std::all_of(connections_.begin(), connections_.end(), [this](const CleatConnection& connection) {
        if (!connection.left || !connection.right)
            return false;
        // The index comes from the element's address, which works only while the lambda takes its
        // connection by reference.
        const std::size_t cleat = &connection - connections_.data();
        // Or-ing ignores order: red (3) and blue (7) give 8 | 128 = 136 whichever side each is on.
        const int mask = (1 << config_.getPinColor(leftSide, *connection.left)) |
                         (1 << config_.getPinColor(rightSide, *connection.right));
        return mask == config_.getCleatColorMask(cleat);
    });
}

void Model::skip()
{
    connections_.resize(config_.getCleatCount());
    for (std::size_t cleat = 0; cleat < connections_.size(); ++cleat)
    {
        connections_[cleat].left = config_.getCleatSolutionPin(cleat, leftSide);
        connections_[cleat].right = config_.getCleatSolutionPin(cleat, rightSide);
    }
}

bool Model::fitsConfig() const
{
    // The other methods index by cleat and pin without a check, so both the count and every pin
    // must fit.
    return connections_.size() == config_.getCleatCount() &&
           std::all_of(connections_.begin(), connections_.end(), [this](const CleatConnection& connection) {
               return pinFits(connection.left, config_.getPinCount(leftSide)) &&
                      pinFits(connection.right, config_.getPinCount(rightSide));
           });
}

std::optional<int> Model::getConnectedPin(std::size_t cleat, int side) const
{
    return connections_[cleat].side(side);
}

std::optional<std::size_t> Model::findCleatByPin(int side, int pin) const
{
    // An empty side compares unequal to any number and is passed over.
    for (std::size_t cleat = 0; cleat < connections_.size(); ++cleat)
        if (connections_[cleat].side(side) == pin)
            return cleat;
    return std::nullopt;
}

void Model::setConnection(std::size_t cleat, int side, std::optional<int> pin)
{
    // The pin is not taken off any other cleat that holds it.
    connections_[cleat].side(side) = pin;
}

bool Model::allSidesFilled() const
{
    return std::all_of(connections_.begin(), connections_.end(),
                       [](const CleatConnection& connection) { return connection.left && connection.right; });
}

void Model::serializeImpl(SerializeArchive& arc)
{
    serializePlainContainer(arc, connections_);
    arc % pinTakenShown_ % wrongActionShown_;
}

void Model::resetImpl()
{
    connections_.assign(config_.getCleatCount(), CleatConnection());
    for (std::size_t cleat = 0; cleat < connections_.size(); ++cleat)
    {
        connections_[cleat].left = config_.getCleatStartPin(cleat, leftSide);
        connections_[cleat].right = config_.getCleatStartPin(cleat, rightSide);
    }
    pinTakenShown_ = false;
    wrongActionShown_ = false;
}
}
