#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "engine/internals/math/rect.h"
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10_piece_config.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::Jigsaw
{
// The jigsaw's settings: the pieces' depth layers, the turn step, where
// pieces are dealt and may be moved, how close a piece must come to join,
// the drop delay, the sounds, the turn hint's fading and the pieces.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz10_assembling_the_drawing";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    // Depth of the first layer and from one layer to the next (a smaller
    // depth is nearer the viewer).
    float getZStart() const { return zStart_; }
    float getZStep() const { return zStep_; }
    // Above 0 and a divisor of 360; every turn adds it.
    int getRotationStepDegrees() const { return rotationStepDegrees_; }
    // Each angle has a drawing of its own instead of the scene turning one.
    bool hasExtraTextures() const { return extraTextures_; }
    const Rect& getStartPosBounds() const { return startPosBounds_; }
    const Rect& getMovePosBounds() const { return movePosBounds_; }
    // Per axis, in scene units.
    float getAttachThreshold() const { return attachThreshold_; }
    // Pieces at the frame lock there, and the picture is solved only locked.
    bool areWallsEnabled() const { return wallsEnabled_; }
    // How long after a take a release does not drop, in seconds.
    float getDragStartTime() const { return dragStartTime_; }
    const std::string& getDropSound() const { return dropSound_; }
    const std::string& getTakeSound() const { return takeSound_; }
    const std::string& getRotateSound() const { return rotateSound_; }
    const std::string& getWinSound() const { return winSound_; }
    // Alpha per second.
    float getHintFadeSpeed() const { return hintFadeSpeed_; }
    float getHintShowTime() const { return hintShowTime_; }
    // Absolute; the piece number follows it.
    const std::string& getTexturePrefix() const { return texturePrefix_; }
    // Appended to the texture of a piece that is not locked.
    const std::optional<std::string>& getFreeTextureSuffix() const { return freeTextureSuffix_; }
    unsigned getFirstIndex() const { return firstIndex_; }

    std::size_t getNumPieces() const { return pieceConfigs_.size(); }
    const PieceConfig& getPieceConfig(std::size_t index) const { return pieceConfigs_.at(index); }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    void readPieceParams(const TiXmlElement& params);
    void readSounds(const TiXmlElement& sounds);
    void readPieces(const TiXmlElement& root, const std::string& path);
    void checkNeighbours() const;

    float zStart_ = 0.0f;
    float zStep_ = 0.0f;
    int rotationStepDegrees_ = 180;
    bool extraTextures_ = false;
    Rect startPosBounds_{0, 0, 1024, 768};
    Rect movePosBounds_{0, 0, 1024, 768};
    float attachThreshold_ = 0.0f;
    bool wallsEnabled_ = true;
    float dragStartTime_ = 0.0f;
    std::string dropSound_;
    std::string takeSound_;
    std::string rotateSound_;
    std::string winSound_;
    float hintFadeSpeed_ = 1.0f;
    float hintShowTime_ = 1.0f;
    std::string texturePrefix_;
    std::optional<std::string> freeTextureSuffix_;
    unsigned firstIndex_ = 0;
    std::vector<PieceConfig> pieceConfigs_;
};
}
