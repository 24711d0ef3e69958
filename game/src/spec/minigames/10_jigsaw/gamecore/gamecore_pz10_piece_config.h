#pragma once

#include "engine/internals/math/vector2.h"

#include <cstddef>
#include <map>
#include <vector>

class TiXmlElement;

namespace Gamecore::Puzzles::Jigsaw
{
// One piece of the drawing: its neighbours in the solved picture, whether it
// borders the frame, where it lies when solved and one version of its image
// per angle it can take.
class PieceConfig
{
public:
    // Triangle i of one version is triangle i of every other: together they
    // say how the drawing deforms from one angle's perspective to another's.
    struct Triangle
    {
        Vector2 a;
        Vector2 b;
        Vector2 c;
    };

    struct Version
    {
        std::vector<Triangle> triangles; // empty unless each angle has its own drawing
        float width = 0.0f;
        float height = 0.0f;
    };

    // Reads piece, with its perspective twin when each angle has its own
    // drawing; throws what the checked readers throw, TiXmlExt::Exception for
    // a missing twin or a version out of order, boost::bad_lexical_cast for a
    // neighbour that is no number.
    PieceConfig(const TiXmlElement& piece, const TiXmlElement* perspective, int stepDegrees, bool extraTextures);

    const std::vector<int>& getNeighbours() const { return neighbours_; }
    bool hasNeighbour(int index) const;
    bool touchesWall() const { return touchesWall_; }
    // The point of the image that stands for the piece's position.
    const Vector2& getPivot() const { return pivot_; }
    // Where the pivot lies in the solved picture.
    const Vector2& getPosition() const { return position_; }

    // A missing angle is a failed check and throws TiXmlExt::Exception.
    Vector2 getSize(int angle) const;
    std::size_t getNumVersionTriangles() const;
    const Triangle& getVersionTriangle(int angle, std::size_t index) const;
    bool hasVersion(int angle) const { return versions_.contains(angle); }

    // A point of the image for fromAngle, in the image for toAngle: carried
    // by the triangle holding it, or else by the nearest one. Unchanged when
    // the versions have no triangles (the scene turns the one image).
    Vector2 convertLocalPointBetweenAngles(const Vector2& point, int fromAngle, int toAngle) const;

private:
    void readNeighbours(const TiXmlElement& piece);
    void readVersions(const TiXmlElement& perspective, int stepDegrees);
    const Version& getVersion(int angle) const;

    std::vector<int> neighbours_;
    bool touchesWall_ = false;
    Vector2 pivot_;
    Vector2 position_;
    std::map<int, Version> versions_;
};
}
