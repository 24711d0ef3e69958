/*
 * Builds and updates the scene objects of a puzzle in which wires are plugged into contacts and
 * lamps show which contacts have power. The constructor creates views for contacts and wires in
 * configuration order, so an index means the same in the views, the configuration and the model.
 * It then gives some lamps particles and plugs in the first wire. Later, plug positions are read
 * from the scene, while links and power come from the model. Moving a wire does not redraw its
 * strip; updateWireSplines has to follow.
 */
#include "game/src/spec/minigames/14_turning_on_velto_coil/fsm/coil_board.h"

#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/14_turning_on_velto_coil/fsm/coil_geometry.h"
#include "game/src/spec/minigames/14_turning_on_velto_coil/gamecore/gamecore_pz14.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"
#include "engine/internals/particle/spline2d.h"

#include <array>

namespace FsmStates::LocationStates::Puzzles::TurningOnVeltoCoil
{
namespace
{
using Gamecore::Puzzles::TurningOnVeltoCoil::Config;

constexpr std::uint32_t stripColour = 0xFF20FA10u;
constexpr float stripHalfWidth = 3.0f;
// With x and y at 0 under the world node, the strip's end points can be given directly in world
// coordinates.
const Vector3 stripPosition(0.0f, 0.0f, 6.95f);

struct LampEffect
{
    // The id from the configuration, not an index into contacts_; addLampEffects translates it.
    std::uint32_t contactId;
    float presim;
};
constexpr std::array<LampEffect, 4> lampEffects = {{{8, 0.2f}, {33, 0.0f}, {58, 0.5f}, {27, 0.1f}}};
constexpr const char* greenEffect = "/particles/backgrounds/pz14_MiniGame_lighting_green.psysl";
constexpr const char* redEffect = "/particles/backgrounds/pz14_MiniGame_lighting_red.psysl";

void setTexture(SceneObject2d& object, const std::string& texture)
{
    object.setTexture(TextureMan::instance()->loadResource(texture.c_str())->createInst().get());
}

// The parent sets the coordinate space: a mask attached to a plug moves and turns with it. Several
// objects get the same name, so the board keeps pointers instead of looking them up by name.
SceneObject2d& addObject(Scene2d& scene, SceneNode& parent, const char* name)
{
    SceneObject2d& object = *scene.createObject2d(CrcString(name));
    parent.attachChild(object);
    return object;
}

void show(SceneObject2d& object, float alpha, bool visible)
{
    object.setAlphaBase(alpha);
    object.setVisible(visible);
}

LampLook lookOf(const SceneObject2d& object)
{
    return {object.getAlphaBase(), object.isVisible()};
}

// Only values that differ are written, so a lamp that has settled causes no setter calls on later
// updates.
void apply(SceneObject2d& object, const LampLook& look)
{
    if (object.getAlphaBase() != look.alpha)
        object.setAlphaBase(look.alpha);
    if (object.isVisible() != look.visible)
        object.setVisible(look.visible);
}

void attachEffect(SceneObject2d& lamp, const char* layout, float presim)
{
    // release() passes the component on to the lamp, and this function keeps no hold on it.
    if (std::unique_ptr<ParticleMesh::Component> particles = SceneUtils::loadParticlesComponent(layout, presim))
        lamp.attachComponent(particles.release());
    lamp.removeTexture();
    ParticleMesh::setEmittingRecursive(lamp, true);
}
}

CoilBoard::CoilBoard(Scene2d& scene, Gamecore::Puzzles::TurningOnVeltoCoil::Model& model) : scene_(scene), model_(model)
{
    const Config& config = model.getConfig();
    SceneNode& world = scene.getWorld();
    // May be null, in which case checkWireCleatIntersectionWithLamps answers false.
    lamps_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("lamps"), world);

    for (std::size_t i = 0; i < config.getContactCount(); ++i)
    {
        const Config::ContactDesc& desc = config.getContact(i);
        ContactView view;
        view.contact = &addObject(scene, world, "contact");
        if (desc.texture)
            setTexture(*view.contact, *desc.texture);
        view.contact->setPivot(desc.pivot);
        view.contact->setPosition(desc.position);
        // Contacts must not catch the pointer; getActiveContactIndex switches this on just for its
        // own hit test.
        view.contact->setPickableOverride(false);
        if (desc.mask)
        {
            view.mask = &addObject(scene, *view.contact, "contact_mask");
            setTexture(*view.mask, *desc.mask);
            // Alpha 0 hides the mask from the player while it still serves as the hit area.
            view.mask->setAlphaBase(0.0f);
            // The mask is configured from the picture's corner, but a child is placed from its
            // parent's pivot. A maskX of 30 with a pivot x of 20 gives a child x of 10.
            view.mask->setPosition(Vector3(desc.maskX - desc.pivot.x, desc.maskY - desc.pivot.y, 0.0f));
            view.mask->setSize(desc.maskWidth, desc.maskHeight);
            view.mask->setPickableOverride(false);
        }
        const bool powered = model.isPowerOn(i);
        for (const Config::LightDesc& light : desc.lights)
        {
            LampPair pair;
            // The tuple holds pointers to the members of pair, so the loop can fill in both lamps
            // although it works on copies of the tuples.
            for (auto [lamp, texture, name] : {std::tuple{&pair.green, &config.greenTexture_, "contact_light_green"},
                                               std::tuple{&pair.red, &config.redTexture_, "contact_light_red"}})
            {
                *lamp = &addObject(scene, world, name);
                setTexture(**lamp, *texture);
                (*lamp)->setPosition(light.position);
                (*lamp)->setPivot(light.pivot);
                (*lamp)->setPickableOverride(false);
            }
            // Both lamps exist from the start and begin fully on or fully off; updateLamps changes
            // them from there.
            show(*pair.green, powered ? 1.0f : 0.0f, powered);
            show(*pair.red, powered ? 0.0f : 1.0f, !powered);
            view.lamps.push_back(pair);
        }
        contacts_.push_back(view);
    }

    for (std::size_t w = 0; w < config.getWireCount(); ++w)
    {
        const Config::WireDesc& desc = config.getWire(w);
        WireView view;
        view.startCleat = &addObject(scene, world, "wire_start_cleat");
        if (config.startCleatTexture_)
            setTexture(*view.startCleat, *config.startCleatTexture_);
        view.startCleat->setPivot(desc.startCleatPivot);
        view.startCleat->setPosition(desc.startCleatPosition);
        view.endCleat = &addObject(scene, world, "wire_end_cleat");
        setTexture(*view.endCleat, config.endCleatTexture_);
        view.endCleat->setPivot(desc.endCleatPivot);
        // As a child of the end cleat, the grab area follows the plug without being moved itself.
        view.mask = &addObject(scene, *view.endCleat, "wire_mask");
        setTexture(*view.mask, config.maskTexture_);
        view.mask->setPosition(
            Vector3(config.maskX_ - desc.endCleatPivot.x, config.maskY_ - desc.endCleatPivot.y, 0.0f));
        view.mask->setSize(config.maskWidth_, config.maskHeight_);
        view.mask->setAlphaBase(0.0f);
        view.strip = Spline2d::create(scene, CrcString("wire"));
        view.strip->setHalfWidth(stripHalfWidth);
        if (!config.wireTexture_.empty())
            view.strip->setTexture(
                TextureMan::instance()->loadResource(config.wireTexture_.c_str())->createInst().get());
        view.strip->setColour(stripColour);
        view.strip->setPosition(stripPosition);
        world.attachChild(*view.strip);
        wires_.push_back(view);
        // The view has to be in wires_ already, because moveWire looks it up by index. This call
        // also gives the plug its first position and rotation.
        moveWire(w, model.getWirePosition(w));
    }

    // The order matters: the effects need the finished contacts, plugging needs contacts and
    // wires, and the strips come last because plugging moves the first wire.
    addLampEffects();
    plugFirstWireIntoSource();
    updateWireSplines();
}

// The four lamp contacts burn with particles instead of their pictures; a
// contact that is not there, or has no lamp, keeps its pictures.
void CoilBoard::addLampEffects()
{
    const Config& config = model_.getConfig();
    for (const LampEffect& effect : lampEffects)
    {
        const std::optional<std::size_t> contact = config.findContactIndex(effect.contactId);
        if (!contact || contacts_[*contact].lamps.empty())
        {
            ORB_LOG_WARNING("contact %u has no lamp to burn", effect.contactId);
            continue;
        }
        // Only the first lamp pair of the contact burns; further pairs keep their pictures.
        const LampPair& lamp = contacts_[*contact].lamps.front();
        attachEffect(*lamp.red, redEffect, effect.presim);
        attachEffect(*lamp.green, greenEffect, effect.presim);
    }
}

// Each entry plugs the first wire into the source (id 0). A plug already
// there is left alone; one elsewhere takes its links along, so that no
// stale link keeps powering its former contact.
void CoilBoard::plugFirstWireIntoSource()
{
    const Config& config = model_.getConfig();
    const std::optional<std::size_t> source = config.findContactIndex(0);
    if (wires_.empty() || !source)
    {
        ORB_LOG_WARNING("no first wire or no contact 0: nothing is plugged in on entry");
        return;
    }
    // Both the id and the index are needed, since a link is stored at one contact's index with the
    // other contact's id.
    const std::optional<std::uint32_t> parent = config.getWire(0).parentContact;
    const std::optional<std::size_t> parentIndex = parent ? config.findContactIndex(*parent) : std::nullopt;
    // Has to be read before connectWire below replaces it.
    const std::optional<std::uint32_t> old = model_.getWireConnection(0);
    moveWire(0, contacts_[*source].contact->getPosition());
    // An empty optional does not equal 0, so a wire that is not plugged in goes on to be
    // connected. One already in the source has only had its picture moved.
    if (old == 0u)
        return;
    // A link is held at both ends and has to be removed at both. With parent 5 and an old plug in
    // 12, contact 12 loses 5 and contact 5 loses 12; below, the source gains 5 and contact 5 gains
    // 0.
    if (old)
    {
        if (const std::optional<std::size_t> oldIndex = config.findContactIndex(*old); oldIndex && parent)
            model_.removeConnection(*oldIndex, *parent);
        if (parentIndex)
            model_.removeConnection(*parentIndex, *old);
    }
    if (parent)
        model_.addConnection(*source, *parent);
    if (parentIndex)
        model_.addConnection(*parentIndex, 0);
    model_.connectWire(0, 0u);
    // Comes after all link changes, as power depends on them. The lamps were set up from the
    // earlier power and catch up through updateLamps.
    model_.recomputePower();
}

bool CoilBoard::hasWire(std::size_t wireIndex, const char* check) const
{
    // The check only reports, with the condition text of the calling method; the return value is
    // what makes the caller stop.
    ORB_CHECK_AS(wireIndex < wires_.size(), check);
    return wireIndex < wires_.size();
}

void CoilBoard::moveWire(std::size_t wireIndex, const Vector3& target)
{
    if (!hasWire(wireIndex, "wireIndex < wires_.size()"))
        return;
    const WireView& wire = wires_[wireIndex];
    // The plug goes where reachTowards puts it, which need not be the target, and the rotation is
    // worked out from that same point.
    const Vector3 plug = reachTowards(wire.startCleat->getPosition(), target);
    wire.endCleat->setPosition(plug);
    rotateWire(wireIndex, plug);
}

void CoilBoard::rotateWire(std::size_t wireIndex, const Vector3& plug)
{
    if (!hasWire(wireIndex, "wireIndex < wires_.size()"))
        return;
    const WireView& wire = wires_[wireIndex];
    wire.endCleat->setRotation(plugRotation(wire.startCleat->getPosition(), plug));
}

// Tests the plug's position against the contacts in index order, using the mask where there is one
// and the contact itself otherwise. If areas overlap, the lowest index wins.
std::optional<std::size_t> CoilBoard::getActiveContactIndex(std::size_t wireIndex) const
{
    if (!hasWire(wireIndex, "wireIndex < wires_.size()"))
        return std::nullopt;
    const Vector3& plug = wires_[wireIndex].endCleat->getPosition();
    for (std::size_t i = 0; i < contacts_.size(); ++i)
    {
        SceneObject2d& area = contacts_[i].mask ? *contacts_[i].mask : *contacts_[i].contact;
        area.setPickableOverride(true);
        const bool hit = area.hitTest(plug.x, plug.y);
        // Switched off again before the result is looked at, so that no contact stays pickable on
        // either path.
        area.setPickableOverride(false);
        if (hit)
            return i;
    }
    return std::nullopt;
}

Vector3 CoilBoard::getContactPosition(std::size_t contactIndex) const
{
    ORB_CHECK_AS(contactIndex < contacts_.size(), "uint(contactIndex) < contacts_.size()");
    // A bad index gives the zero vector, which a caller cannot tell from a contact placed there.
    return contactIndex < contacts_.size() ? contacts_[contactIndex].contact->getPosition() : Vector3(0, 0, 0);
}

Vector3 CoilBoard::getWireEndCleatPosition(std::size_t wireIndex) const
{
    return hasWire(wireIndex, "wireIndex < int(wires_.size())") ? wires_[wireIndex].endCleat->getPosition()
                                                                : Vector3(0.0f, 0.0f, 0.0f);
}

bool CoilBoard::checkWireCleatIntersectionWithLamps(std::size_t wireIndex) const
{
    if (!hasWire(wireIndex, "wireIndex < (int)wires_.size()") || !lamps_)
        return false;
    const Vector3& plug = wires_[wireIndex].endCleat->getPosition();
    return lamps_->hitTest(plug.x, plug.y);
}

void CoilBoard::updateWireSplines()
{
    for (const WireView& wire : wires_)
    {
        const StripEnds ends = stripEnds(wire.startCleat->getPosition(), wire.endCleat->getPosition());
        // The strip rebuilds only when an end changed.
        wire.strip->setStartPoint(ends.first);
        wire.strip->setEndPoint(ends.second);
    }
}

// Counts lamp pairs, not contacts: a contact with two lights can add 2. The count starts afresh on
// each call, so a pair adds to it whenever fadeLampPair returns true for it.
int CoilBoard::updateLamps()
{
    int filled = 0;
    for (std::size_t i = 0; i < contacts_.size(); ++i)
    {
        const bool powered = model_.isPowerOn(i);
        for (const LampPair& pair : contacts_[i].lamps)
        {
            // The looks are copied out, changed by fadeLampPair and written back below, which
            // keeps the fading rule free of scene objects.
            LampLook red = lookOf(*pair.red);
            LampLook green = lookOf(*pair.green);
            if (fadeLampPair(powered, red, green))
                ++filled;
            apply(*pair.red, red);
            apply(*pair.green, green);
        }
    }
    return filled;
}

std::optional<std::size_t> CoilBoard::findWireByMask(const SceneObject2d* object) const
{
    // Without this a null pointer would be compared with the masks for nothing; picking no object
    // is a normal case here.
    if (!object)
        return std::nullopt;
    for (std::size_t w = 0; w < wires_.size(); ++w)
        if (wires_[w].mask == object)
            return w;
    return std::nullopt;
}

// Affects only the grab areas on the plugs, the objects findWireByMask recognises; the contact
// masks keep their own setting.
void CoilBoard::setWireMasksPickable(bool pickable)
{
    for (const WireView& wire : wires_)
        wire.mask->setPickableOverride(pickable);
}
}
