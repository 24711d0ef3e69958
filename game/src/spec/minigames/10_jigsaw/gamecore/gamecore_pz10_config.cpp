/*
 * Reads the jigsaw's settings from XML into the fields that the model and its pieces work from.
 * The turn step and the extra textures flag are read before the pieces, because each PieceConfig
 * is built from them. Pieces must be numbered in sequence, since their position in pieceConfigs_
 * is the index used everywhere else. Neighbours are checked only after the last piece is in.
 * Settings that break these rules are logged and end the load with an exception, while a one-sided
 * neighbour only earns a warning.
 */
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace Gamecore::Puzzles::Jigsaw
{
namespace
{
Rect readBounds(const TiXmlElement& element)
{
    const auto bottom = TiXmlExt::readIntChecked(element, "bottom");
    const auto right = TiXmlExt::readIntChecked(element, "right");
    const auto top = TiXmlExt::readIntChecked(element, "top");
    const auto left = TiXmlExt::readIntChecked(element, "left");
    // Rect takes its edges as left, top, right, bottom, unlike the order of the reads above.
    return {left, top, right, bottom};
}

std::string readSound(const TiXmlElement& sounds, const char* name)
{
    return TiXmlExt::readAttrChecked<std::string>(TiXmlExt::getFirstChildChecked(sounds, name), "src");
}

// Null stays null, so a missing or shorter list of perspective pieces can be stepped along with
// the main list.
const TiXmlElement* nextPiece(const TiXmlElement* piece)
{
    return piece ? piece->NextSiblingElement("piece") : nullptr;
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    // Loading starts in the constructor's body, when the members hold their defaults and Config's
    // own overrides are the ones a virtual call reaches.
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::clearImpl()
{
    zStart_ = 0.0f;
    zStep_ = 0.0f;
    // Even the default must divide 360, as Model::fitsConfig takes angles modulo this step.
    rotationStepDegrees_ = 180;
    extraTextures_ = false;
    startPosBounds_ = movePosBounds_ = Rect(0, 0, 1024, 768);
    attachThreshold_ = 0.0f;
    wallsEnabled_ = true;
    dragStartTime_ = 0.0f;
    hintFadeSpeed_ = 1.0f;
    hintShowTime_ = 1.0f;
    texturePrefix_.clear();
    // readPieces sets the suffix only when the attribute is present, so one from an earlier load
    // would otherwise survive.
    freeTextureSuffix_.reset();
    firstIndex_ = 0;
    // readPieces appends and expects each index to equal the current size; leftovers would make
    // the first piece's index 0 look wrong.
    pieceConfigs_.clear();
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    // Must come before readPieces, which passes the step and the extra textures flag to every
    // piece.
    readPieceParams(TiXmlExt::getFirstChildChecked(root, "piece_params"));
    readSounds(TiXmlExt::getFirstChildChecked(root, "sounds"));
    const TiXmlElement& hints = TiXmlExt::getFirstChildChecked(root, "hints");
    const TiXmlElement& rotateHint = TiXmlExt::getFirstChildChecked(hints, "rotate");
    hintFadeSpeed_ = TiXmlExt::readFloatChecked(rotateHint, "fade_speed");
    hintShowTime_ = TiXmlExt::readFloatChecked(rotateHint, "show_time");
    readPieces(root, path);
}

void Config::readPieceParams(const TiXmlElement& params)
{
    const TiXmlElement& z = TiXmlExt::getFirstChildChecked(params, "z");
    zStart_ = TiXmlExt::readFloatChecked(z, "start");
    zStep_ = TiXmlExt::readFloatChecked(z, "step");

    const TiXmlElement& rotation = TiXmlExt::getFirstChildChecked(params, "rotation");
    // The sign is tested before the remainder, so 360 is never divided by zero. Steps of 90 and
    // 120 pass; -90, 0 and 100 are refused.
    rotationStepDegrees_ = TiXmlExt::readAttrChecked<int>(rotation, "step_degrees");
    // Other steps would never end the list of versions, or deal angles
    // without one.
    if (rotationStepDegrees_ <= 0 || 360 % rotationStepDegrees_ != 0)
    {
        ORB_LOG_ERROR("rotation step %d is not a positive divisor of 360 degrees", rotationStepDegrees_);
        throw TiXmlExt::Exception();
    }
    extraTextures_ = TiXmlExt::readAttrChecked<bool>(rotation, "extra_textures");

    startPosBounds_ = readBounds(TiXmlExt::getFirstChildChecked(params, "start_pos_bounds"));
    movePosBounds_ = readBounds(TiXmlExt::getFirstChildChecked(params, "move_pos_bounds"));

    const TiXmlElement& attach = TiXmlExt::getFirstChildChecked(params, "attach");
    attachThreshold_ = TiXmlExt::readFloatChecked(attach, "threshold");
    wallsEnabled_ = TiXmlExt::readAttrChecked<bool>(attach, "walls_enabled");

    dragStartTime_ = TiXmlExt::readFloatChecked(TiXmlExt::getFirstChildChecked(params, "drag"), "start_time");
}

void Config::readSounds(const TiXmlElement& sounds)
{
    dropSound_ = readSound(sounds, "drop");
    takeSound_ = readSound(sounds, "take");
    rotateSound_ = readSound(sounds, "rotate");
    winSound_ = readSound(sounds, "win");
}

void Config::readPieces(const TiXmlElement& root, const std::string& path)
{
    const TiXmlElement& pieces = TiXmlExt::getFirstChildChecked(root, "pieces");
    texturePrefix_ =
        makeAbsoluteResourcePath(TiXmlExt::readAttrChecked<std::string>(pieces, "texture_prefix").c_str(), path);
    // The suffix is optional: without the attribute it stays unset, which differs from being
    // present but empty.
    if (const char* suffix = TiXmlExt::attributeText(&pieces, "free_texture_suffix"))
        freeTextureSuffix_ = suffix;
    firstIndex_ = TiXmlExt::readAttrChecked<unsigned>(pieces, "first_index");

    // Perspective pieces are paired with the main ones by position, from the first perspective
    // element only. When there are none, twin is null throughout, which PieceConfig accepts only
    // without extra textures.
    const TiXmlElement* perspectives = root.FirstChildElement("perspective");
    const TiXmlElement* twin = perspectives ? perspectives->FirstChildElement("piece") : nullptr;
    for (const TiXmlElement* piece = pieces.FirstChildElement("piece"); piece;
         piece = piece->NextSiblingElement("piece"), twin = nextPiece(twin))
    {
        // The pieces read so far give the next index, so they must run 0, 1, 2 without gaps: after
        // 0 and 1, an index of 3 is refused because 2 is expected.
        const auto expected = static_cast<unsigned>(pieceConfigs_.size());
        const auto index = TiXmlExt::readAttrChecked<unsigned>(*piece, "index");
        if (index != expected)
        {
            ORB_LOG_ERROR("incorrect piece index: %d (expected %d)", static_cast<int>(index),
                          static_cast<int>(expected));
            throw TiXmlExt::Exception();
        }
        if (twin)
        {
            // Both lists advance together, so a differing index means that one of them has skipped
            // or reordered a piece, and its versions would go to the wrong one.
            const auto twinIndex = TiXmlExt::readAttrChecked<unsigned>(*twin, "index");
            if (twinIndex != expected)
            {
                ORB_LOG_ERROR("incorrect piece perspective index: %d (expected %d)", static_cast<int>(twinIndex),
                              static_cast<int>(expected));
                throw TiXmlExt::Exception();
            }
        }
        pieceConfigs_.emplace_back(*piece, twin, rotationStepDegrees_, extraTextures_);
    }

    if (pieceConfigs_.size() < 2)
    {
        ORB_LOG_ERROR("insufficient pieces for a jigsaw puzzle (%d, expecting at least 2)",
                      static_cast<int>(pieceConfigs_.size()));
        throw TiXmlExt::Exception();
    }
    // Has to wait until every piece is read, because a piece may name a later one.
    checkNeighbours();
}

// The model looks neighbours up by index; one written on one side only is
// played as written.
void Config::checkNeighbours() const
{
    // Signed, so that a negative neighbour compares as negative below.
    const auto count = static_cast<int>(pieceConfigs_.size());
    for (int index = 0; index < count; ++index)
    {
        for (const int neighbour : pieceConfigs_[index].getNeighbours())
        {
            // Of 4 pieces, piece 2 may name 0, 1 and 3; -1, 2 and 4 are refused. The model indexes
            // its pieces with these numbers, and a piece cannot be attached to itself.
            if (neighbour < 0 || neighbour >= count || neighbour == index)
            {
                ORB_LOG_ERROR("piece %d: neighbour %d is not another of the %d pieces", index, neighbour, count);
                throw TiXmlExt::Exception();
            }
            // The range test above has to come first, since the neighbour is used as an index
            // here.
            if (!pieceConfigs_[neighbour].hasNeighbour(index))
                ORB_LOG_WARNING("piece %d names piece %d as its neighbour, but not the other way round", index,
                                neighbour);
        }
    }
}
}
