#pragma once

class SceneObject2d;

namespace FsmStates::LocationStates::Puzzles::OpeningVeltosOffice
{
// The five pictures of one slot; the spring's height is the one it was built with.
struct LockSlotView
{
    SceneObject2d* lock = nullptr;
    SceneObject2d* spring = nullptr;
    float springHeight = 0.0f;
    SceneObject2d* plunger = nullptr;
    SceneObject2d* leftPlank = nullptr;
    SceneObject2d* rightPlank = nullptr;
    bool raised = false;
};
}
