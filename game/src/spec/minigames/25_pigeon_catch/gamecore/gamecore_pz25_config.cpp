/*
 * Reads the puzzle's XML into the board, the pigeon's start, the cage and the animation values, or
 * fills all of them with a built-in board. The map is read first and sets the three counts before
 * the rows, because the length check of a row goes through getNumRowHexes. A fault is logged and
 * then thrown through fail, which ends the load at that point. Animation turns and the skip
 * heading come in degrees and are kept in radians.
 */
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/scalar_functions.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstring>
#include <numbers>

namespace Gamecore::Puzzles::PigeonCatch
{
namespace
{
constexpr float degreesToRadians = 0.017453292f;
constexpr float fullTurn = 2.0f * std::numbers::pi_v<float>;

constexpr std::uint32_t defaultRows = 5;
constexpr std::uint32_t defaultHexesRow0 = 5;
constexpr std::uint32_t defaultHexesRow1 = 6;
constexpr std::uint32_t minimumCount = 3;

// Callers log the reason first, since the exception carries none. They also rely on this never
// returning: after the call in readRow's default case, the hex must not be stored.
[[noreturn]] void fail()
{
    throw TiXmlExt::Exception();
}

// Serves the row count and both row lengths, so a board read from a file has rows 0 and 1, which
// isLongRow asks for.
std::uint32_t readCount(const TiXmlElement& map, const char* name)
{
    const auto count = TiXmlExt::readAttrChecked<unsigned int>(map, name);
    if (count < minimumCount)
    {
        ORB_LOG_ERROR("invalid %s: %d (expected at least 3)", name, static_cast<int>(count));
        fail();
    }
    return count;
}

float readDegrees(const TiXmlElement& element, const char* name)
{
    return TiXmlExt::readFloatChecked(element, name) * degreesToRadians;
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

// Odd rows take the second count: with counts 5 and 6, rows 0, 2 and 4 hold five hexes and rows 1
// and 3 hold six.
std::uint32_t Config::getNumRowHexes(std::uint32_t rowIndex) const
{
    ORB_CHECK(rowIndex < numRows_);
    return rowIndex % 2 == 1 ? numHexesRow1_ : numHexesRow0_;
}

HexType Config::getHexType(const HexCoords& coords) const
{
    ORB_CHECK(coords.first < numRows_);
    ORB_CHECK(coords.second < getNumRowHexes(coords.first));
    const auto found = hexTypes_.find(coords);
    if (found == hexTypes_.end())
    {
        ORB_LOG_ERROR("%s::getHexType(): hex (%d,%d) not found", "Gamecore::Puzzles::PigeonCatch::Config",
                      static_cast<int>(coords.first), static_cast<int>(coords.second));
        return HexType::Blocked;
    }
    return found->second;
}

// The parity choice is written out here instead of calling getNumRowHexes, because a row beyond
// the board is an ordinary question here and must not fail a check.
bool Config::isOnBoard(const HexCoords& coords) const
{
    return coords.first < numRows_ && coords.second < (coords.first % 2 == 1 ? numHexesRow1_ : numHexesRow0_);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    readMap(TiXmlExt::getFirstChildChecked(root, "map"));
    readAnimations(TiXmlExt::getFirstChildChecked(root, "pigeon_animations"));
    // Brings the heading into one turn: -90 degrees becomes three quarters of a turn, and 450
    // becomes a quarter.
    skipPigeonAngle_ =
        Math::periodicMod(readDegrees(TiXmlExt::getFirstChildChecked(root, "skip"), "pigeon_angle"), fullTurn);
    showPossibleTargetHexes_ =
        TiXmlExt::readAttrChecked<bool>(TiXmlExt::getFirstChildChecked(root, "show_possible_target_hexes"), "value");
}

void Config::readMap(const TiXmlElement& map)
{
    numRows_ = readCount(map, "num_rows");
    numHexesRow0_ = readCount(map, "num_hexes_row0");
    numHexesRow1_ = readCount(map, "num_hexes_row1");
    // Adding on either side avoids an unsigned subtraction that could wrap. Counts 5 and 6 pass in
    // either order; 5 and 7 or 4 and 4 do not. The neighbour offsets only work when long and short
    // rows alternate by one hex.
    if (numHexesRow0_ + 1 != numHexesRow1_ && numHexesRow1_ + 1 != numHexesRow0_)
    {
        ORB_LOG_ERROR("num_hexes_row0 (%d) and num_hexes_row1 (%d) must differ exactly by 1",
                      static_cast<int>(numHexesRow0_), static_cast<int>(numHexesRow1_));
        fail();
    }

    // Hexes of the board held before would otherwise stay in the map beside the new ones.
    hexTypes_.clear();
    std::optional<HexCoords> pigeon;
    std::optional<HexCoords> cage;
    std::uint32_t rowIndex = 0;
    for (const TiXmlElement* row = map.FirstChildElement("row"); row; row = row->NextSiblingElement("row"), ++rowIndex)
    {
        // Lives for one pass of the loop, so that what readRow logs names its row, counted from 0.
        const LoggerPrefix prefix("row #%d", static_cast<int>(rowIndex));
        readRow(*row, rowIndex, pigeon, cage);
    }
    // Only too few rows can show up here; readRow already throws on the first row too many.
    if (rowIndex < numRows_)
    {
        ORB_LOG_ERROR("not enough rows described: %d (expecting %d)", static_cast<int>(rowIndex),
                      static_cast<int>(numRows_));
        fail();
    }
    if (!pigeon)
    {
        ORB_LOG_ERROR("pigeon start position not found");
        fail();
    }
    if (!cage)
    {
        ORB_LOG_ERROR("cage position not found");
        fail();
    }
    pigeonStartPos_ = *pigeon;
    cagePos_ = *cage;
}

void Config::readRow(const TiXmlElement& row, std::uint32_t rowIndex, std::optional<HexCoords>& pigeon,
                     std::optional<HexCoords>& cage)
{
    if (rowIndex >= numRows_)
    {
        ORB_LOG_ERROR("unexpected! expected only %d rows", static_cast<int>(numRows_));
        fail();
    }
    // An empty element has no text node and gives null, which must be caught before strlen.
    const char* text = row.GetText();
    if (!text)
    {
        ORB_LOG_ERROR("<row> has no inner text");
        fail();
    }
    const std::size_t length = std::strlen(text);
    const std::uint32_t expected = getNumRowHexes(rowIndex);
    // The exact length also keeps text[column] in the loop below within the string.
    if (length != expected)
    {
        ORB_LOG_ERROR("<row> inner text has wrong length %d (expected: %d)", static_cast<int>(length),
                      static_cast<int>(expected));
        fail();
    }
    for (std::uint32_t column = 0; column < expected; ++column)
    {
        const HexCoords hex(rowIndex, column);
        HexType type = HexType::Free;
        switch (text[column])
        {
        case '+':
            break;
        case '-':
            type = HexType::Blocked;
            break;
        case '*':
            if (cage)
            {
                ORB_LOG_ERROR("duplicate cage position (%d,%d) - only one cage hex is supported",
                              static_cast<int>(rowIndex), static_cast<int>(column));
                fail();
            }
            type = HexType::Cage;
            cage = hex;
            break;
        // The hex under the pigeon stays Free: the map holds only the ground, and the start
        // position travels separately through the optional.
        case 'P':
            if (pigeon)
            {
                ORB_LOG_ERROR("duplicate pigeon start position (%d,%d): already set to (%d,%d)",
                              static_cast<int>(rowIndex), static_cast<int>(column), static_cast<int>(pigeon->first),
                              static_cast<int>(pigeon->second));
                fail();
            }
            pigeon = hex;
            break;
        default:
            ORB_LOG_ERROR("unrecognized hex type: %c", text[column]);
            fail();
        }
        hexTypes_[hex] = type;
    }
}

void Config::readAnimations(const TiXmlElement& animations)
{
    ccwAnimOffset_.x = TiXmlExt::readFloatChecked(animations, "ccw_dx");
    ccwAnimOffset_.y = TiXmlExt::readFloatChecked(animations, "ccw_dy");
    ccwAnimRotation_ = readDegrees(animations, "ccw_rotation");
    // Written as a negation so that NaN is refused along with zero and positive turns.
    if (!(ccwAnimRotation_ < 0.0f))
    {
        ORB_LOG_ERROR("ccw_rotation must be < 0");
        fail();
    }
    cwAnimOffset_.x = TiXmlExt::readFloatChecked(animations, "cw_dx");
    cwAnimOffset_.y = TiXmlExt::readFloatChecked(animations, "cw_dy");
    cwAnimRotation_ = readDegrees(animations, "cw_rotation");
    if (!(cwAnimRotation_ > 0.0f))
    {
        ORB_LOG_ERROR("cw_rotation must be > 0");
        fail();
    }
    extraOffsetSpeed_ = TiXmlExt::readFloatChecked(animations, "extra_offset_speed");
    extraRotateSpeed_ = readDegrees(animations, "extra_rotate_speed");
}

// The counts must be set before the loop, which asks getNumRowHexes for each row's length. The
// result is 5 + 6 + 5 + 6 + 5 = 27 hexes.
void Config::clearImpl()
{
    numRows_ = defaultRows;
    numHexesRow0_ = defaultHexesRow0;
    numHexesRow1_ = defaultHexesRow1;
    hexTypes_.clear();
    for (std::uint32_t row = 0; row < numRows_; ++row)
        for (std::uint32_t column = 0; column < getNumRowHexes(row); ++column)
            hexTypes_[HexCoords(row, column)] = HexType::Free;
    // Replaces the Free entry the loop has just stored, and must agree with cagePos_ below.
    hexTypes_[HexCoords(0, 0)] = HexType::Cage;
    pigeonStartPos_ = HexCoords(2, 2);
    cagePos_ = HexCoords(0, 0);
    ccwAnimOffset_ = Vector2(-1.0f, 1.0f);
    ccwAnimRotation_ = -std::numbers::pi_v<float> / 4.0f;
    cwAnimOffset_ = Vector2(1.0f, -1.0f);
    cwAnimRotation_ = std::numbers::pi_v<float> / 4.0f;
    extraOffsetSpeed_ = 1.0f;
    extraRotateSpeed_ = 1.0f;
    showPossibleTargetHexes_ = true;
    skipPigeonAngle_ = 0.0f;
}
}
