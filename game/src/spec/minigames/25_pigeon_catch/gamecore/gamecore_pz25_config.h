#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_hex.h"

#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Gamecore::Puzzles::PigeonCatch
{
// The board of hexes (rows alternately long and short by one hex), where
// the pigeon starts and where the cage is, and how the pigeon's move
// animations turn and shift it. Angles are radians.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz25_pigeon_catch";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    std::uint32_t getNumRows() const { return numRows_; }
    // A row beyond the board is a failed check; the count of its parity is given.
    std::uint32_t getNumRowHexes(std::uint32_t rowIndex) const;
    // A hex the board does not hold is logged and counts as blocked.
    HexType getHexType(const HexCoords& coords) const;
    // Whether the hex lies within the rows and their lengths.
    bool isOnBoard(const HexCoords& coords) const;

    const std::map<HexCoords, HexType>& getHexTypes() const { return hexTypes_; }
    const HexCoords& getPigeonStartPos() const { return pigeonStartPos_; }
    const HexCoords& getCagePos() const { return cagePos_; }
    const Vector2& getCcwAnimOffset() const { return ccwAnimOffset_; }
    const Vector2& getCwAnimOffset() const { return cwAnimOffset_; }
    float getCcwAnimRotation() const { return ccwAnimRotation_; }
    float getCwAnimRotation() const { return cwAnimRotation_; }
    float getExtraOffsetSpeed() const { return extraOffsetSpeed_; }
    float getExtraRotateSpeed() const { return extraRotateSpeed_; }
    bool getShowPossibleTargetHexes() const { return showPossibleTargetHexes_; }
    float getSkipPigeonAngle() const { return skipPigeonAngle_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    // The built-in board: five rows of five and six hexes, all free but the
    // cage in the first corner.
    void clearImpl() override;

private:
    void readMap(const TiXmlElement& map);
    void readRow(const TiXmlElement& row, std::uint32_t rowIndex, std::optional<HexCoords>& pigeon,
                 std::optional<HexCoords>& cage);
    void readAnimations(const TiXmlElement& animations);

    std::uint32_t numRows_ = 0;
    std::uint32_t numHexesRow0_ = 0;
    std::uint32_t numHexesRow1_ = 0;
    std::map<HexCoords, HexType> hexTypes_;
    HexCoords pigeonStartPos_;
    HexCoords cagePos_;
    Vector2 ccwAnimOffset_;
    Vector2 cwAnimOffset_;
    float ccwAnimRotation_ = 0.0f;
    float cwAnimRotation_ = 0.0f;
    float extraOffsetSpeed_ = 1.0f;
    float extraRotateSpeed_ = 1.0f;
    bool showPossibleTargetHexes_ = true;
    float skipPigeonAngle_ = 0.0f;
};
}
