#pragma once

#include "engine/internals/math/vector3.h"

#include <cstddef>
#include <optional>
#include <vector>

class Scene2d;
class SceneObject2d;
class Spline2d;
namespace Gamecore::Puzzles::TurningOnVeltoCoil
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::TurningOnVeltoCoil
{
// The coil's objects in the section's scene: contacts with their masks and
// red and green lamps, and wires with a start cleat, a plug with its mask
// and a strip hanging between them. It bends the strips after the plugs and
// fades the lamps after the power; the model is the states' to change.
class CoilBoard
{
public:
    struct LampPair
    {
        SceneObject2d* red = nullptr;
        SceneObject2d* green = nullptr;
    };

    struct ContactView
    {
        SceneObject2d* contact = nullptr;
        SceneObject2d* mask = nullptr;
        std::vector<LampPair> lamps;
    };

    struct WireView
    {
        SceneObject2d* startCleat = nullptr;
        SceneObject2d* endCleat = nullptr;
        SceneObject2d* mask = nullptr;
        Spline2d* strip = nullptr;
    };

    // Builds the board from the configuration and the model, and plugs the
    // first wire into the source.
    CoilBoard(Scene2d& scene, Gamecore::Puzzles::TurningOnVeltoCoil::Model& model);

    // Puts the plug at the target, or at the wire's reach towards it, turned along the wire.
    void moveWire(std::size_t wireIndex, const Vector3& target);
    void rotateWire(std::size_t wireIndex, const Vector3& plug);
    // The first contact whose hit area holds the plug.
    std::optional<std::size_t> getActiveContactIndex(std::size_t wireIndex) const;
    Vector3 getContactPosition(std::size_t contactIndex) const;
    Vector3 getWireEndCleatPosition(std::size_t wireIndex) const;
    // Whether the plug stands on the picture of the lamps.
    bool checkWireCleatIntersectionWithLamps(std::size_t wireIndex) const;
    void updateWireSplines();
    // One frame of every lamp's fade; answers how many green lamps became full.
    int updateLamps();

    std::optional<std::size_t> findWireByMask(const SceneObject2d* object) const;
    void setWireMasksPickable(bool pickable);

    const std::vector<ContactView>& contacts() const { return contacts_; }
    const std::vector<WireView>& wires() const { return wires_; }

private:
    void addLampEffects();
    void plugFirstWireIntoSource();
    bool hasWire(std::size_t wireIndex, const char* check) const;

    Scene2d& scene_;
    Gamecore::Puzzles::TurningOnVeltoCoil::Model& model_;
    std::vector<ContactView> contacts_;
    std::vector<WireView> wires_;
    SceneObject2d* lamps_ = nullptr;
};
}
