#pragma once

#include "game/testing/layout_point.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameHarness;
class Scene2d;
class SceneObject2d;
namespace FsmStates::LocationStates::Puzzles
{
class MinigameBase;
}

namespace Player
{
// Where a 2D object of the shown mini-game's scene stands, in logical pixels
// of the screen.
struct NodePlace
{
    float centreX = 0.0f;
    float centreY = 0.0f;
    // Its position in the scene, where `drag ... to` brings it.
    float positionX = 0.0f;
    float positionY = 0.0f;
    // A point the section's pick returns it for; none while none does.
    std::optional<Harness::LayoutPoint> picked;

    Harness::LayoutPoint centreOffsetBy(int dx, int dy) const;
};

// What the player can tell of the mini-game whose section shows: its state,
// the 2D objects of its section's scene and its model. Read only; the scene
// is read under the section's view lock.
class MinigameView
{
public:
    explicit MinigameView(const GameHarness& game);

    // None while no mini-game's section is the current one.
    FsmStates::LocationStates::Puzzles::MinigameBase* state() const { return state_; }
    // The section's name, "" without a mini-game.
    std::string section() const;
    bool isSolved() const;
    bool isFinished() const;
    // The mini-game's state and its active states below, each by the last
    // part of its class's name ("Active" for "...::Puzzles::Box::Active").
    std::vector<std::string> activeStates() const;

    // The `index`-th (from 1) 2D object of that name in the section's scene,
    // depth first; none until the scene is built and holds it.
    std::optional<NodePlace> place(std::string_view name, int index) const;
    // The name of the 2D object the section's pick returns at a logical
    // point of the screen, with "#k" for the k-th of its name from the
    // second on; "" for none.
    std::string pickedAt(Harness::LayoutPoint point) const;
    // The pick returns that very object there.
    bool picks(Harness::LayoutPoint point, std::string_view name, int index) const;

    // State, states, model and the scene's 2D objects, a line; "" without a mini-game.
    std::string describe() const;

private:
    // At a logical point of the screen; the caller holds the view lock.
    SceneObject2d* pickAt(Scene2d& scene, Harness::LayoutPoint point) const;

    const GameHarness& game_;
    FsmStates::LocationStates::Puzzles::MinigameBase* state_ = nullptr;
};
}
