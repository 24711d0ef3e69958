#pragma once

#include "testing/player/step_file.h"

#include <optional>

namespace Gamecore::Sections
{
class Explore;
class ExploreObject;
}

namespace Player
{
// A point of the section's scene where the section's own pick returns this
// very object (so overlapping objects and transparent texels are taken as a
// click meets them), well inside the object's hit area; none when no point
// of the section picks it. The section's view must be built.
std::optional<SectionPoint> findPoint(const Gamecore::Sections::Explore& section,
                                      const Gamecore::Sections::ExploreObject& object);
}
