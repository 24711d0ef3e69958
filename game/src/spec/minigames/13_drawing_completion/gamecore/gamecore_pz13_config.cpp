/*
 * Fills the puzzle's configuration from its XML: the pictures and positions of the arm's parts,
 * the lines to draw, and the limits for arm, ruler and pencil. The constructor starts the load;
 * resourceChangedImpl reads the parsed root, and clearImpl puts the measures back to their
 * defaults and empties the line list. Reading appends to targetLines_, so clearing has to come
 * before a repeated read. A bad line or arm length is logged with its element path and ends the
 * read with an exception, leaving the elements after it unread.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cmath>

namespace Gamecore::Puzzles::DrawingCompletion
{
namespace
{
// Indexed by Config::Part, so both lists must keep the same order and length: entry 2,
// "ruler_knee", fills the part that the model's reset reads as RulerKnee.
constexpr const char* partNames[Config::PartCount] = {"base_knee",       "center_knee",      "ruler_knee",
                                                      "base_connection", "ruler_connection", "ruler"};

Vector2 readPoint(const TiXmlElement& element)
{
    return {TiXmlExt::readFloatChecked(element, "x"), TiXmlExt::readFloatChecked(element, "y")};
}

PanelBoardPart readPart(const TiXmlElement& element, const std::string& path)
{
    const std::string src =
        TiXmlExt::readAttrChecked<std::string>(TiXmlExt::getFirstChildChecked(element, "texture"), "src");
    PanelBoardPart part;
    // The texture's src is resolved with the path of the configuration it came from.
    part.texture = makeAbsoluteResourcePath(src.c_str(), path);
    part.pivot = readPoint(TiXmlExt::getFirstChildChecked(element, "pivot"));
    part.position = TiXmlExt::readPositionChecked(TiXmlExt::getFirstChildChecked(element, "position"));
    return part;
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    const TiXmlElement& board = TiXmlExt::getFirstChildChecked(root, "panel_board");
    for (std::size_t part = 0; part < PartCount; ++part)
        panelBoard_[part] = readPart(TiXmlExt::getFirstChildChecked(board, partNames[part]), path);

    const TiXmlElement& lines = TiXmlExt::getFirstChildChecked(root, "lines");
    linesZ_ = TiXmlExt::readFloatChecked(lines, "z");
    for (const TiXmlElement* line = lines.FirstChildElement("line"); line; line = line->NextSiblingElement("line"))
    {
        const LinePoints points{readPoint(TiXmlExt::getFirstChildChecked(*line, "start")),
                                readPoint(TiXmlExt::getFirstChildChecked(*line, "end"))};
        // Such a line has no direction to draw it along, or no length to record.
        const float length = (points.end - points.start).length();
        // The negated test also rejects a NaN. Equal end points give 0; x values of -3e38 and 3e38
        // are finite but their difference overflows to infinity, which the second test catches.
        if (!(length > 0.0f) || !std::isfinite(length))
        {
            const std::string where = TiXmlExt::getElementPath(line);
            // Earlier lines are already stored, so the size is this line's index, counted from 0.
            ORB_LOG_ERROR("%s: line %zu %s", where.c_str(), targetLines_.size(),
                          length > 0.0f ? "is too long" : "starts where it ends");
            throw TiXmlExt::ElementException(where, "end");
        }
        targetLines_.push_back(points);
    }

    const TiXmlElement& distance = TiXmlExt::getFirstChildChecked(root, "distance");
    armLength_ = TiXmlExt::readFloatChecked(distance, "max");
    // The arm's reach is twice its bar length.
    if (!(armLength_ > 0.0f))
    {
        ORB_LOG_ERROR("%s: attribute \"max\" must be above 0", TiXmlExt::getElementPath(&distance).c_str());
        throw TiXmlExt::AttributeException(TiXmlExt::getElementPath(&distance), "max");
    }
    pointSafeRadius_ = TiXmlExt::readFloatChecked(TiXmlExt::getFirstChildChecked(root, "point_safe_radius"), "value");
    const TiXmlElement& drawingDistance = TiXmlExt::getFirstChildChecked(root, "drawing_distance");
    drawingDistanceMin_ = TiXmlExt::readFloatChecked(drawingDistance, "min");
    drawingDistanceMax_ = TiXmlExt::readFloatChecked(drawingDistance, "max");

    const TiXmlElement& ruler = TiXmlExt::getFirstChildChecked(root, "ruler");
    rulerLimitY_ = TiXmlExt::readFloatChecked(ruler, "limit_y");
    pencilDistanceMin_ = TiXmlExt::readFloatChecked(ruler, "pencil_distance_min");
    pencilDistanceMax_ = TiXmlExt::readFloatChecked(ruler, "pencil_distance_max");
    lineDistance_ = TiXmlExt::readFloatChecked(ruler, "line_distance");
}

void Config::clearImpl()
{
    // The same values as the member initialisers in the header; change both together.
    armLength_ = 600.0f;
    pointSafeRadius_ = 10.0f;
    drawingDistanceMin_ = 100.0f;
    drawingDistanceMax_ = 400.0f;
    linesZ_ = 0.0f;
    targetLines_.clear();
    rulerLimitY_ = 768.0f;
    pencilDistanceMin_ = 0.0f;
    pencilDistanceMax_ = 100.0f;
    lineDistance_ = 0.0f;
}
}
