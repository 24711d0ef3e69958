#pragma once

#include "game/src/spec/minigames/27_electric_pole/fsm/pole_geometry.h"

#include "engine/internals/math/vector2.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class Scene2d;
class SceneNode;
class SceneObject2d;
class SceneTexturedLine2d;
namespace Gamecore::Puzzles::ElectricPole
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::ElectricPole
{
// The pole in the section's scene: the pins it finds, one copy of the
// "connector" node per point and a textured wire between neighbouring points,
// and "final_fx" shown while the model is solved. The nodes it creates are
// left to the mini-game's clean-up of created nodes.
class PoleView
{
public:
    struct ConnectorView
    {
        std::vector<SceneTexturedLine2d*> wireLines;
        std::vector<SceneObject2d*> pointNodes;
    };

    static constexpr const char* wireTexture = "/minigames/pz27_electric_pole/resources/wire";
    static constexpr const char* wireMaterial = "/materials/quad_tex_wrap";

    // Logs and throws std::runtime_error when a pin or the "connector" node
    // is missing or no 2D object.
    PoleView(Scene2d& scene, const Gamecore::Puzzles::ElectricPole::Model& model);

    // Every point on its pin (a loose end beside the point before it, the
    // held point where the cursor put it), every wire between its points,
    // and the final effect on while solved.
    void update(const std::optional<PointRef>& held);
    // The held point's node at a point of the screen.
    void placeHeld(const PointRef& held, int x, int y);

    Vector2 pinPosition(std::size_t pin) const;
    // A pin the player may take points from and put them on: none of the
    // first pins, where the fixed connectors are anchored.
    std::optional<std::uint32_t> findPickablePin(const SceneObject2d* object) const;
    // The point whose node that is; never a fixed connector's anchor.
    std::optional<PointRef> findPointNode(const SceneObject2d* object) const;
    // The wire the held point would make from a to b, against the pins and the wires as drawn.
    bool segmentTest(const Vector2& a, const Vector2& b, std::size_t skip1, std::size_t skip2, const PointRef& held,
                     std::vector<Vector2>& sparks) const;
    // While a point is held, points do not hide the pins from the drop.
    void setPointsPickable(bool pickable);

    const std::vector<ConnectorView>& connectors() const { return connectors_; }
    SceneObject2d* finalFx() const { return finalFx_; }
    Scene2d& scene() const { return scene_; }

private:
    void layWire(SceneTexturedLine2d& line, const Vector2& from, const Vector2& to);

    Scene2d& scene_;
    const Gamecore::Puzzles::ElectricPole::Model& model_;
    std::vector<SceneObject2d*> pinNodes_;
    std::vector<Vector2> pinPositions_;
    std::vector<ConnectorView> connectors_;
    PointPositions pointPositions_;
    SceneObject2d* finalFx_ = nullptr;
};
}
