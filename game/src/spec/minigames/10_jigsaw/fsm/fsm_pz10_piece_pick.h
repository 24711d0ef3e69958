#pragma once

#include <optional>
#include <vector>

class SceneObject2d;

namespace FsmStates::LocationStates::Puzzles::Jigsaw
{
// The index of the nearest object hit at the point (the smallest depth, on
// equal depths the first); none when nothing is hit. Once one is hit, only
// nearer ones are tested.
std::optional<int> findNearestHit(const std::vector<SceneObject2d*>& objects, float x, float y);
}
