#pragma once

#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/pin_lamp.h"

#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

class Scene2d;
class SceneObject2d;
class Spline2d;
namespace Gamecore::Puzzles::ECUWiresConnection
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
// The control unit's objects in the section's scene: every pin with its
// lamp, its three looks and its wire, and every cleat's masks and anchors.
// Locked pins have a lamp only; a missing node is left out.
class ControlUnit
{
public:
    struct Pin
    {
        int side = 0;
        int index = 0;
        SceneObject2d* lamp = nullptr;
        PinLamp light;
        // As shown free, carried, and on a cleat.
        SceneObject2d* node = nullptr;
        SceneObject2d* cursorNode = nullptr;
        SceneObject2d* connectedNode = nullptr;
        Spline2d* wire = nullptr;
        Vector3 startPosition;
    };

    struct Cleat
    {
        std::array<SceneObject2d*, 2> mask{nullptr, nullptr};
        std::array<Vector3, 2> anchor;
    };

    struct CleatSide
    {
        std::size_t cleat = 0;
        int side = 0;
    };

    // Builds the wires, shows every pin where the model has it and lights
    // the lamps at once.
    ControlUnit(Scene2d& scene, Gamecore::Puzzles::ECUWiresConnection::Model& model);

    // Pins where the model has them and lamps toward their levels. jump: the
    // lamps take them at once. Answers how many lamps were lit anew.
    int updateScene(bool jump);
    // One frame of the lamps.
    void updateLamps(float dt);
    // The carried pin at the pointer, its wire in front of the others.
    void carry(Pin& pin, float x, float y);
    // Pin nodes and connected nodes take the pointer or let it through to the masks.
    void setPinsPickable(bool pickable);

    // A pin that does not exist is a failed check throwing std::runtime_error.
    Pin& getPin(int index, int side);
    const Pin& getPin(int index, int side) const;
    // By its free or connected node; locked pins have none.
    const Pin* findPinByNode(const SceneObject2d* object) const;
    // Left mask before right, cleats in order.
    std::optional<CleatSide> findCleatSideByMask(const SceneObject2d* object) const;
    // The centre of the first visible of the pin's looks.
    std::optional<Vector3> getPinCenterPos(const Pin& pin) const;
    // The centre of the side's mask; zero without one.
    Vector3 getCleatSideCenter(const CleatSide& side) const;

    const std::vector<Pin>& pins() const { return pins_; }
    const Cleat& cleat(std::size_t index) const { return cleats_[index]; }

private:
    void updateWire(Pin& pin, bool dragged);
    // The lamp of the left pin on the cleat holding a right pin, if any.
    const PinLamp* leftPartner(const Pin& pin) const;
    void place(Pin& pin, const Vector3& position, bool onCleat);

    Scene2d& scene_;
    Gamecore::Puzzles::ECUWiresConnection::Model& model_;
    // Left pins in index order, then right pins.
    std::vector<Pin> pins_;
    std::vector<Cleat> cleats_;
};
}
