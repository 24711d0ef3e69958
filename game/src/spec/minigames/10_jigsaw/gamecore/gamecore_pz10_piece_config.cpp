/*
 * Holds what is configured for one piece: its neighbours, whether it touches the frame, its pivot,
 * its solved place and a version for each angle the step reaches. Without extra textures all
 * versions share one size and have no triangles; with them, each angle brings its own size and
 * mesh from the perspective element. Triangles correspond by index across angles, and
 * convertLocalPointBetweenAngles relies on that to carry a point from one drawing to another.
 */
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10_piece_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/triangle2d.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <limits>
#include <string>

namespace Gamecore::Puzzles::Jigsaw
{
namespace
{
// Stands among the neighbour numbers for the frame.
constexpr const char* wallToken = "w";

Vector2 readPoint(const TiXmlElement& element, const char* x, const char* y)
{
    return {TiXmlExt::readFloatChecked(element, x), TiXmlExt::readFloatChecked(element, y)};
}
}

PieceConfig::PieceConfig(const TiXmlElement& piece, const TiXmlElement* perspective, int stepDegrees,
                         bool extraTextures)
{
    readNeighbours(piece);
    pivot_ = readPoint(piece, "pivot_x", "pivot_y");
    position_ = readPoint(piece, "x", "y");
    // The perspective then supplies the sizes too, so the piece's own width and height are not
    // read.
    if (extraTextures)
    {
        if (!perspective)
            throw TiXmlExt::Exception();
        readVersions(*perspective, stepDegrees);
        return;
    }
    const Vector2 size = readPoint(piece, "width", "height");
    // A step of 90 fills 0, 90, 180 and 270. The step must be positive or the loop would not end;
    // Config checks that before building pieces.
    for (int angle = 0; angle < 360; angle += stepDegrees)
        versions_[angle] = Version{{}, size.x, size.y};
}

// A text of "1,w,4," gives neighbours 1 and 4 and sets the frame flag; the empty token at the end
// is skipped. Other tokens must be whole integers without spaces, or lexical_cast throws.
void PieceConfig::readNeighbours(const TiXmlElement& piece)
{
    const std::string text = TiXmlExt::readAttrChecked<std::string>(piece, "neighbours");
    std::vector<std::string> tokens;
    boost::algorithm::split(tokens, text, [](char c) { return c == ','; });
    for (const std::string& token : tokens)
    {
        if (token.empty())
            continue;
        if (token == wallToken)
            touchesWall_ = true;
        else
            neighbours_.push_back(boost::lexical_cast<int>(token));
    }
}

void PieceConfig::readVersions(const TiXmlElement& perspective, int stepDegrees)
{
    const auto triangleCount = TiXmlExt::readAttrChecked<unsigned>(perspective, "num_triangles");
    const TiXmlElement* version = perspective.FirstChildElement("version");
    // Versions must stand in rising order of angle with none left out: a step of 120 needs 0, 120
    // and 240. The body has already refused a null version when the loop steps to the next one.
    for (int angle = 0; angle < 360; angle += stepDegrees, version = version->NextSiblingElement("version"))
    {
        if (!version || TiXmlExt::readAttrChecked<int>(*version, "angle") != angle)
            throw TiXmlExt::Exception();
        Version read;
        for (const TiXmlElement* triangle = version->FirstChildElement("triangle"); triangle;
             triangle = triangle->NextSiblingElement("triangle"))
        {
            const Vector2 c = readPoint(*triangle, "cx", "cy");
            const Vector2 b = readPoint(*triangle, "bx", "by");
            const Vector2 a = readPoint(*triangle, "ax", "ay");
            read.triangles.push_back({a, b, c});
        }
        // An equal count in every version lets a triangle index found at one angle be used at
        // another.
        if (read.triangles.size() != triangleCount)
            throw TiXmlExt::Exception();
        read.width = TiXmlExt::readFloatChecked(*version, "width");
        read.height = TiXmlExt::readFloatChecked(*version, "height");
        versions_[angle] = std::move(read);
    }
}

bool PieceConfig::hasNeighbour(int index) const
{
    return std::find(neighbours_.begin(), neighbours_.end(), index) != neighbours_.end();
}

// Only the exact angles stored are found, so a caller must wrap a turn first: 360 is not a key, 0
// is.
const PieceConfig::Version& PieceConfig::getVersion(int angle) const
{
    const auto found = versions_.find(angle);
    if (found == versions_.end())
    {
        ORB_NOENTRY();
        throw TiXmlExt::Exception();
    }
    return found->second;
}

Vector2 PieceConfig::getSize(int angle) const
{
    const Version& version = getVersion(angle);
    return {version.width, version.height};
}

std::size_t PieceConfig::getNumVersionTriangles() const
{
    ORB_CHECK(!versions_.empty());
    // Any version would do, as they all have the same number of triangles.
    return versions_.empty() ? 0 : versions_.begin()->second.triangles.size();
}

const PieceConfig::Triangle& PieceConfig::getVersionTriangle(int angle, std::size_t index) const
{
    return getVersion(angle).triangles.at(index);
}

Vector2 PieceConfig::convertLocalPointBetweenAngles(const Vector2& point, int fromAngle, int toAngle) const
{
    // Without triangles there is no mapping between angles, and the point is returned unchanged.
    // Past this test, from[chosen] below has an element to refer to.
    if (getNumVersionTriangles() == 0)
        return point;

    // Every version has as many triangles as the first.
    const std::vector<Triangle>& from = getVersion(fromAngle).triangles;
    std::size_t chosen = 0;
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < from.size(); ++i)
    {
        float distance = 0.0f;
        // A triangle holding the point ends the search. Otherwise the nearest one is used, so a
        // point just outside the mesh is still converted; on equal distances the earlier triangle
        // stays.
        if (Math::isPointInTriangle2d(point, from[i].a, from[i].b, from[i].c, distance))
        {
            chosen = i;
            break;
        }
        if (distance < nearest)
        {
            chosen = i;
            nearest = distance;
        }
    }
    const Triangle& source = from[chosen];
    const Triangle& target = getVersionTriangle(toAngle, chosen);
    // The point keeps its weights relative to the three corners: halfway between a and b in the
    // source, it lands halfway between a and b in the target.
    return Math::transferPointBarycentric2d(point, source.a, source.b, source.c, target.a, target.b, target.c);
}
}
