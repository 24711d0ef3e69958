/*
 * Mirrors the puzzle model in the scene: it looks up the nodes named in the config once, then
 * moves, shows and lights them to match what the model says. The model decides where a pin rests,
 * and only carry places a pin elsewhere, until the next updateScene puts it back. Lamp levels are
 * chosen in updateScene and reach the lamp nodes through updateLamps frame by frame, or at once on
 * a jump. Nodes may be null throughout, so the helpers and lookups check before use.
 */
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/control_unit.h"

#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/wire_curve.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/spline2d.h"

#include <stdexcept>

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
namespace
{
using Gamecore::Puzzles::ECUWiresConnection::Config;
using Gamecore::Puzzles::ECUWiresConnection::leftSide;
using Gamecore::Puzzles::ECUWiresConnection::rightSide;

SceneObject2d* findObject(Scene2d& scene, const std::string& name)
{
    SceneNode* node = scene.getWorld().findNode(CrcString(name.c_str()));
    return node ? node->asObject2d() : nullptr;
}

Vector3 worldPosition(Scene2d& scene, const std::string& name)
{
    const SceneNode* node = scene.getWorld().findNode(CrcString(name.c_str()));
    return node ? node->getWorldPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

void show(SceneObject2d* object, bool shown)
{
    if (object)
        object->setVisible(shown);
}

void moveTo(SceneObject2d* object, const Vector3& position)
{
    if (object)
        object->setPosition(position);
}
}

ControlUnit::ControlUnit(Scene2d& scene, Gamecore::Puzzles::ECUWiresConnection::Model& model)
    : scene_(scene), model_(model)
{
    const Config& config = model.getConfig();
    const Config::Wires& wires = config.getWires();
    // The left side goes first, and the lamp methods rely on that order. The reference to the new
    // pin holds only until the next emplace_back, so it is not kept beyond one pass.
    for (int side : {leftSide, rightSide})
        for (std::size_t i = 0; i < config.getPinCount(side); ++i)
        {
            const Config::PinDesc& desc = config.getPin(side, i);
            Pin& pin = pins_.emplace_back();
            pin.side = side;
            pin.index = static_cast<int>(i);
            const std::uint32_t color = config.getColor(desc.color);
            if ((pin.lamp = findObject(scene, desc.lightNode)))
                pin.lamp->setColor(color);
            pin.startPosition = worldPosition(scene, desc.startPlacementNode);
            // A locked pin stops here with its lamp and start position. Its looks and wire stay
            // null, which later code takes as nothing to move or pick.
            if (desc.locked)
                continue;
            const bool connected = model.findCleatByPin(side, pin.index).has_value();
            if ((pin.node = findObject(scene, desc.pinNode)))
            {
                pin.node->setVisible(!connected);
                // The wire is made only together with the free look, because updateWire takes the
                // wire's end from that node's position.
                pin.wire = Spline2d::create(scene, CrcString("wire"));
                pin.wire->setHalfWidth(wires.width * 0.5f);
                if (!wires.texture.empty())
                    pin.wire->setTexture(
                        TextureMan::instance()->loadResource(wires.texture.c_str())->createInst().get());
                // The top byte is forced to full for the wire, while the lamp above gets the
                // configured colour unchanged.
                pin.wire->setColour(color | 0xFF000000u);
                scene.getWorld().attachChild(*pin.wire);
            }
            // The carried look lies under the pointer; drops look through it to the masks.
            if ((pin.cursorNode = findObject(scene, desc.pinNodeCursor)))
            {
                pin.cursorNode->setVisible(false);
                pin.cursorNode->setPickableOverride(false);
            }
            if ((pin.connectedNode = findObject(scene, desc.pinNodeConnected)))
                pin.connectedNode->setVisible(connected);
        }
    for (std::size_t c = 0; c < config.getCleatCount(); ++c)
    {
        const Config::CleatDesc& desc = config.getCleat(c);
        Cleat& cleat = cleats_.emplace_back();
        // The sides serve as the indexes 0 and 1 of these arrays; a mask that is not found stays
        // null and an anchor that is not found becomes the zero point.
        for (int side : {leftSide, rightSide})
        {
            cleat.mask[side] = findObject(scene, desc.mask[side]);
            cleat.anchor[side] = worldPosition(scene, desc.anchor[side]);
        }
    }
}

int ControlUnit::updateScene(bool jump)
{
    const Config& config = model_.getConfig();
    const bool solved = model_.isSolved();
    int litAnew = 0;
    // Left pins are handled before right ones, so the lamp that leftPartner hands to a right pin
    // has already been given its new level in this pass.
    for (Pin& pin : pins_)
    {
        Vector3 position = pin.startPosition;
        // A pin on no cleat keeps this default level; lampLevel is asked only for pins that are on
        // one.
        LampLevel level;
        const std::optional<std::size_t> cleat = model_.findCleatByPin(pin.side, pin.index);
        if (cleat)
        {
            position = cleats_[*cleat].anchor[pin.side];
            // 1 - pin.side is the opposite side: 0 gives 1 and 1 gives 0. An empty opposite side
            // passes no partner colour to lampLevel.
            const std::optional<int> partner = model_.getConnectedPin(*cleat, 1 - pin.side);
            level = lampLevel(config.getPinColor(pin.side, pin.index), config.getCleatColorMask(*cleat),
                              partner ? std::optional<int>(config.getPinColor(1 - pin.side, *partner)) : std::nullopt,
                              solved, config.getLight());
        }
        place(pin, position, cleat.has_value());
        // The wire must follow place, since it ends at the position the pin's node has just been
        // given.
        updateWire(pin, false);
        if (pin.light.show(level, jump, pin.side, leftPartner(pin), config.getLight()))
            ++litAnew;
        // Without a jump the opacity is left alone here and is written by updateLamps on the
        // following frames.
        if (pin.lamp && jump)
            pin.lamp->setAlphaBase(pin.light.opacity());
    }
    return litAnew;
}

void ControlUnit::updateLamps(float dt)
{
    const Light& light = model_.getConfig().getLight();
    // The same left-first order means that a right lamp steps against a partner that has already
    // been stepped by this dt.
    for (Pin& pin : pins_)
    {
        pin.light.step(dt, pin.side, leftPartner(pin), light);
        if (pin.lamp)
            pin.lamp->setAlphaBase(pin.light.opacity());
    }
}

void ControlUnit::carry(Pin& pin, float x, float y)
{
    const Vector3& offset = model_.getConfig().getPinParams(pin.side).dragOffset;
    // Lower z is nearer the viewer. With anchors and dragOffset at z 0, resting wires lie at 0,
    // resting pins at -1, the carried wire at -2 and the carried pin at -3.
    const Vector3 position(x + offset.x, y + offset.y, offset.z - 3.0f);
    // All three looks move, though one is shown: updateWire reads the position of pin.node even
    // while that node is hidden.
    for (SceneObject2d* look : {pin.node, pin.cursorNode, pin.connectedNode})
        moveTo(look, position);
    show(pin.node, false);
    show(pin.connectedNode, false);
    show(pin.cursorNode, true);
    updateWire(pin, true);
}

void ControlUnit::setPinsPickable(bool pickable)
{
    for (Pin& pin : pins_)
        for (SceneObject2d* look : {pin.node, pin.connectedNode})
            if (look)
                look->setPickableOverride(pickable);
}

void ControlUnit::place(Pin& pin, const Vector3& position, bool onCleat)
{
    const Vector3 shown(position.x, position.y, position.z - 1.0f);
    for (SceneObject2d* look : {pin.node, pin.cursorNode, pin.connectedNode})
        moveTo(look, shown);
    show(pin.node, !onCleat);
    show(pin.cursorNode, false);
    show(pin.connectedNode, onCleat);
}

void ControlUnit::updateWire(Pin& pin, bool dragged)
{
    // Locked pins and pins whose free look was not found have no wire to update.
    if (!pin.node || !pin.wire)
        return;
    const auto [root, end] =
        wireControlPoints(pin.startPosition, pin.node->getPosition(), model_.getConfig().getWires(), pin.side);
    // The strip is rebuilt only when a point changed.
    pin.wire->setStartPoint(root);
    pin.wire->setEndPoint(end);
    pin.wire->setPosition(Vector3(0.0f, 0.0f, dragged ? -2.0f : 0.0f));
}

ControlUnit::Pin& ControlUnit::getPin(int index, int side)
{
    // The search is written once, in the const overload; the cast takes away only the const that
    // as_const added to this non-const object.
    return const_cast<Pin&>(std::as_const(*this).getPin(index, side));
}

const ControlUnit::Pin& ControlUnit::getPin(int index, int side) const
{
    for (const Pin& pin : pins_)
        if (pin.index == index && pin.side == side)
            return pin;
    ORB_NOENTRY();
    throw std::runtime_error("invalid pin id or side");
}

const PinLamp* ControlUnit::leftPartner(const Pin& pin) const
{
    // A left pin has no left partner, so its lamp is driven without one.
    if (pin.side != rightSide)
        return nullptr;
    const std::optional<std::size_t> cleat = model_.findCleatByPin(rightSide, pin.index);
    const std::optional<int> left = cleat ? model_.getConnectedPin(*cleat, leftSide) : std::nullopt;
    // The pointer leads into pins_, which does not grow after the constructor, so it stays good as
    // long as the ControlUnit does.
    return left ? &getPin(*left, leftSide).light : nullptr;
}

const ControlUnit::Pin* ControlUnit::findPinByNode(const SceneObject2d* object) const
{
    // Without this check a null object would equal the null node of a locked pin and report that
    // pin as hit.
    if (!object)
        return nullptr;
    for (const Pin& pin : pins_)
        if (object == pin.node || object == pin.connectedNode)
            return &pin;
    return nullptr;
}

std::optional<ControlUnit::CleatSide> ControlUnit::findCleatSideByMask(const SceneObject2d* object) const
{
    // As with the pins, a null object would otherwise match a cleat whose mask was not found.
    if (!object)
        return std::nullopt;
    for (std::size_t c = 0; c < cleats_.size(); ++c)
        for (int side : {leftSide, rightSide})
            if (cleats_[c].mask[side] == object)
                return CleatSide{c, side};
    return std::nullopt;
}

std::optional<Vector3> ControlUnit::getPinCenterPos(const Pin& pin) const
{
    // place and carry leave one look shown, so the first visible one is where the player sees the
    // pin. A locked pin has no looks and ends in the failed check below.
    for (const SceneObject2d* look : {pin.node, pin.cursorNode, pin.connectedNode})
        if (look && look->isVisible())
            return Helpers::getCenter(*look);
    ORB_NOENTRY();
    return std::nullopt;
}

Vector3 ControlUnit::getCleatSideCenter(const CleatSide& side) const
{
    // The cleat index is not checked, so it must be below the number of cleats, as it is in
    // results of findCleatSideByMask.
    const SceneObject2d* mask = cleats_[side.cleat].mask[side.side];
    return mask ? Helpers::getCenter(*mask) : Vector3(0.0f, 0.0f, 0.0f);
}
}
