#pragma once

#include "game/testing/player/step_file.h"

#include <functional>
#include <optional>

namespace Gamecore::Sections
{
class Explore;
class ExploreObject;
}

namespace Player
{
// A rectangle of section points, right and bottom excluded.
struct SectionArea
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

using PointTest = std::function<bool(SectionPoint)>;

// A point of the area where the test holds, well inside the points where it
// does: the one with most such neighbours on a grid, coarse grids first;
// none when no point passes.
std::optional<SectionPoint> findPointWhere(const SectionArea& area, const PointTest& picks);

// A point of the section's scene where the section's own pick returns this
// very object (so overlapping objects and transparent texels are taken as a
// click meets them), well inside the object's hit area; none when no point
// of the section picks it. The section's view must be built.
std::optional<SectionPoint> findPoint(const Gamecore::Sections::Explore& section,
                                      const Gamecore::Sections::ExploreObject& object);
}
