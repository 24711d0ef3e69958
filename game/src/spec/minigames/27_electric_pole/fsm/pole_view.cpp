/*
 * Draws the model's connectors in the scene, with a cloned node for each point and a textured line
 * between neighbouring points. The constructor builds the nodes once, in the order of the model's
 * table, so a PointRef means the same in the view and in the model. update() places the points,
 * lays the wires after them and caches the flat positions of pins and points; segmentTest() works
 * on that cache and so sees the scene as of the last update(). The nodes are held as raw pointers
 * and must stay in the scene as long as the view is used.
 */
#include "game/src/spec/minigames/27_electric_pole/fsm/pole_view.h"

#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27.h"

#include "engine/internals/engine/helpers2d.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_textured_line2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::LocationStates::Puzzles::ElectricPole
{
namespace
{
const CrcString templateName("connector");
const CrcString lineName("line");
const CrcString finalFxName("final_fx");
// Where a loose end hangs from the point before it.
const Vector3 looseOffset(30.0f, -30.0f, 0.0f);

Vector2 flat(const Vector3& position)
{
    return Vector2(position.x, position.y);
}
}

PoleView::PoleView(Scene2d& scene, const Gamecore::Puzzles::ElectricPole::Model& model) : scene_(scene), model_(model)
{
    SceneNode& root = scene.getWorld();
    const std::uint32_t numPins = model.getConfig().getNumPins();
    for (std::uint32_t i = 0; i < numPins; ++i)
    {
        // Nodes are looked up as pin00, pin01 and so on without gaps, so the index in pinNodes_ is
        // the model's pin number.
        pinNodes_.push_back(&Helpers::getSceneNodeChecked<SceneObject2d>("pin%02d", int(i), root));
        pinPositions_.push_back(flat(pinNodes_.back()->getPosition()));
    }
    SceneObject2d& pattern = Helpers::getSceneNodeChecked<SceneObject2d>(templateName, root);
    SceneNode& parent = pattern.getParent() ? *pattern.getParent() : root;

    for (const Gamecore::Puzzles::ElectricPole::Row& row : model.getConnections())
    {
        ConnectorView& view = connectors_.emplace_back();
        pointPositions_.emplace_back(row.size());
        for (std::size_t q = 0; q < row.size(); ++q)
        {
            SceneObject2d& point = *pattern.clone(scene)->asObject2d();
            parent.attachChild(point);
            view.pointNodes.push_back(&point);
            // The first point has no wire: a row of n points gets n - 1 lines, and wireLines[q -
            // 1] joins points q - 1 and q.
            if (q == 0)
                continue;
            SceneTexturedLine2d& line = *scene.createTexturedLine2d(lineName);
            parent.attachChild(line);
            line.setTexture(TextureMan::instance()->loadResource(wireTexture)->createInst().get());
            line.getMaterialInst()->setMaterial(*MaterialMan::instance()->loadResource(wireMaterial));
            // Decoration: a wire over a pin must not take the pin's clicks.
            line.setPickableOverride(false);
            view.wireLines.push_back(&line);
        }
    }
    finalFx_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(finalFxName, root);
    scene.forceRefresh();
    update(std::nullopt);
}

void PoleView::update(const std::optional<PointRef>& held)
{
    // Pin positions are read from the nodes again each time, so a pin that has moved takes its
    // points and the collision test along.
    for (std::size_t i = 0; i < pinNodes_.size(); ++i)
        pinPositions_[i] = flat(pinNodes_[i]->getPosition());
    const Gamecore::Puzzles::ElectricPole::Table& table = model_.getConnections();
    for (std::size_t c = 0; c < connectors_.size() && c < table.size(); ++c)
    {
        ConnectorView& view = connectors_[c];
        std::optional<Vector3> previous;
        for (std::size_t q = 0; q < view.pointNodes.size() && q < table[c].size(); ++q)
        {
            SceneObject2d& point = *view.pointNodes[q];
            // The held point keeps the position placeHeld gave it. With nothing held the
            // comparison is true for every point, so all are placed from the model.
            if (held != PointRef(c, q))
            {
                if (const std::optional<std::uint32_t> pin = table[c][q]; pin && *pin < pinNodes_.size())
                    point.setPosition(pinNodes_[*pin]->getPosition());
                else
                {
                    ORB_CHECK_AS(previous, "prevConnPos");
                    // A loose point hangs from the one before it, so loose points in a row form a
                    // chain: after a point at (400, 300) they sit at (430, 270) and (460, 240).
                    // The first point of a connector has nothing to hang from and is expected to
                    // have a pin.
                    point.setPosition(previous.value_or(Vector3(0.0f, 0.0f, 0.0f)) + looseOffset);
                }
            }
            const Vector3& position = point.getPosition();
            if (q > 0)
            {
                ORB_CHECK_AS(previous, "prevConnPos");
                if (previous)
                    layWire(*view.wireLines[q - 1], flat(*previous), flat(position));
            }
            pointPositions_[c][q] = flat(position);
            previous = position;
        }
    }
    if (finalFx_)
    {
        const bool solved = model_.isSolved();
        // The effect is marked dirty only when it goes from disabled to enabled, not on later
        // redraws of a solved pole.
        if (solved && !finalFx_->isEnabled())
            finalFx_->setDirty();
        finalFx_->setEnabled(solved);
    }
}

void PoleView::layWire(SceneTexturedLine2d& line, const Vector2& from, const Vector2& to)
{
    line.setEndpoints(to, from, 0.0f);
    ORB_CHECK_AS(line.hasTexture(), "textureInst_");
    unsigned width = 0;
    unsigned height = 0;
    Helpers::getTextureSize(line, width, height);
    // The repeat count depends on the wire's length, so it is worked out again whenever the wire
    // is laid; otherwise the picture would stretch with the wire.
    line.setTexCoordsHorizontal(0.0f,
                                wireTextureRight((to - from).length(), line.getHeight(), float(width), float(height)));
}

void PoleView::placeHeld(const PointRef& held, int x, int y)
{
    if (held.first >= connectors_.size() || held.second >= connectors_[held.first].pointNodes.size())
        return;
    // The cursor's coordinates are used directly as scene coordinates, just as Idle picks at a
    // pin's scene position as if it were a screen point.
    connectors_[held.first].pointNodes[held.second]->setPosition(Vector3(float(x), float(y), 0.0f));
}

Vector2 PoleView::pinPosition(std::size_t pin) const
{
    ORB_CHECK(pin < pinNodes_.size());
    // This reads the node itself and not the cache, so it is current even between updates. A bad
    // index trips the check and otherwise yields the origin.
    return pin < pinNodes_.size() ? flat(pinNodes_[pin]->getPosition()) : Vector2(0.0f, 0.0f);
}

std::optional<std::uint32_t> PoleView::findPickablePin(const SceneObject2d* object) const
{
    // The search starts after the fixed pins: with two of them, pin00 and pin01 are never found,
    // so nothing can be taken from or dropped on them by way of the pin.
    for (std::size_t i = model_.getNumFixed(); i < pinNodes_.size(); ++i)
        if (pinNodes_[i] == object)
            return std::uint32_t(i);
    return std::nullopt;
}

std::optional<PointRef> PoleView::findPointNode(const SceneObject2d* object) const
{
    for (std::size_t c = 0; c < connectors_.size(); ++c)
        for (std::size_t q = model_.isFixed(c) ? 1 : 0; q < connectors_[c].pointNodes.size(); ++q)
            if (connectors_[c].pointNodes[q] == object)
                return PointRef(c, q);
    return std::nullopt;
}

bool PoleView::segmentTest(const Vector2& a, const Vector2& b, std::size_t skip1, std::size_t skip2,
                           const PointRef& held, std::vector<Vector2>& sparks) const
{
    return ElectricPole::segmentTest(a, b, pinPositions_, skip1, skip2, pointPositions_, held.first, held.second,
                                     sparks);
}

void PoleView::setPointsPickable(bool pickable)
{
    for (ConnectorView& view : connectors_)
        for (SceneObject2d* point : view.pointNodes)
            point->setPickableOverride(pickable ? std::nullopt : std::optional<bool>(false));
}
}
