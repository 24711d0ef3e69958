/*
 * Shows the drawing puzzle's model in the location's scene and answers the HUD for it. Setup
 * builds the jointed arm, the ruler and the lines already drawn from the config and the saved
 * record. After that, a moved ruler knee takes effect through updateArm(), which fits the other
 * parts to it. The model and the scene objects each hold the knee's position and the ruler's
 * angle, so a change has to reach both. A hint flies to the start of a free line and then along
 * it, and a skip solves the model and restarts the states.
 */
#include "game/src/spec/minigames/13_drawing_completion/fsm/fsm_pz13.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/screen_picture.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_drawing_arm.h"

#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/quaternion.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::DrawingCompletion
{
namespace
{
using Gamecore::Puzzles::DrawingCompletion::DrawingArm;
using Gamecore::Puzzles::DrawingCompletion::Model;
using Gamecore::Puzzles::DrawingCompletion::RulerLine;
using Gamecore::Puzzles::DrawingCompletion::RulerTurn;

const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::DrawingCompletion::registration());
const Fini::StateRegistrations<Puzzle, Active, SolvedIdle, Drawing, Init, PanelBoardMovement, PanelBoardRulerRotation,
                               Solved>
    stateRegistrations;

// Indexed by Config::Part in setup(), so the order must follow that enum.
const CrcString partNames[Config::PartCount] = {CrcString("base_knee"),        CrcString("central_knee"),
                                                CrcString("ruler_knee"),       CrcString("base_connection"),
                                                CrcString("ruler_connection"), CrcString("ruler")};
const CrcString drawnLineName("line");
constexpr const char* lineTexture = "/minigames/pz13_drawing_completion/resources/line";
constexpr const char* lineMaterial = "/materials/quad_tex_wrap";
constexpr std::uint32_t lineColor = 0xFFFF0000u;
// The line picture repeats every this many units of length.
constexpr float lineTextureLength = 8.0f;
// Ends in a slash because the sound names are appended to it as they are.
constexpr const char* soundFolder = "/sound/sfx/minigames/pz13_drawing_completion/";

Vector2 inPlane(const Vector3& point)
{
    return {point.x, point.y};
}

// x and y placed, z as it was.
void placeFlat(SceneObject2d& object, const Vector3& point)
{
    object.setPosition(Vector3(point.x, point.y, object.getPosition().z));
}
}

// The material is loaded before setup() runs, since createLine() already needs it for the lines in
// the record.
Puzzle::Puzzle() : lineMaterial_(loadScreenMaterialAtOnce(lineMaterial))
{
    setup();
}

Puzzle::~Puzzle() = default;

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, HudEvents::HintRequested, GameEvents::SkipMinigame>(desc);
}

Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

Scene2d& Puzzle::scene() const
{
    return *getSection()->getScene();
}

void Puzzle::setup()
{
    Model& game = model();
    const Config& config = game.getConfig();
    // A record from another configuration may hold a knee out of reach or a
    // ruler turned past its limits.
    const DrawingArm arm(config.getPanelBoardPart(Config::BaseKnee).position, config.getArmLength());
    // Corrected in the model and not just on the board, because rulerLine() computes from the
    // model's values.
    game.rulerKneePosition_ = arm.withinReach(game.rulerKneePosition_);
    game.rulerAngle_ = std::clamp(game.rulerAngle_, -RulerTurn::limit, RulerTurn::limit);

    // Held to the end of the function, over the creation of the objects and over updateArm() and
    // createLine(), which take no lock of their own.
    const std::lock_guard lock(getSection()->getViewLock());
    Scene2d& scene2d = scene();
    for (std::size_t index = 0; index < Config::PartCount; ++index)
    {
        const auto which = static_cast<Config::Part>(index);
        const Gamecore::Puzzles::DrawingCompletion::PanelBoardPart& settings = config.getPanelBoardPart(which);
        SceneObject2d& object = *scene2d.createObject2d(partNames[index]);
        object.setTexture(TextureMan::instance()->loadResource(settings.texture.c_str())->createInst().get());
        object.setPivot(settings.pivot);
        object.setPosition(settings.position);
        scene2d.getWorld().attachChild(object);
        board_[index] = &object;
    }
    // Replaces the configured position with the recorded one. It must come before updateArm(),
    // which reads the knee from the board.
    board_[Config::RulerKnee]->setPosition(game.rulerKneePosition_);
    // Done once here, since updateArm() turns this bar but does not move it.
    placeFlat(*board_[Config::BaseConnection], board_[Config::BaseKnee]->getPosition());
    // Places the ruler and its bar at the ruler knee as well.
    updateArm();
    setRulerAngle(game.rulerAngle_);

    for (const Model::LineDesc& line : game.getLines())
        createLine(drawnLineName, line.startPoint, line.angle, line.length);
}

// Works from where the two knee objects stand, not from the model, so call it after the ruler knee
// has been moved. The central knee and the turn of both bars come from the arm's pose. The ruler
// and its bar are then put at the ruler knee even when there is no pose.
void Puzzle::updateArm()
{
    const Config& config = model().getConfig();
    const Vector3& base = board_[Config::BaseKnee]->getPosition();
    const Vector3& knee = board_[Config::RulerKnee]->getPosition();
    // While the knees coincide the arm keeps its last pose.
    if (const std::optional<Gamecore::Puzzles::DrawingCompletion::ArmPose> pose =
            DrawingArm(base, config.getArmLength()).pose(knee))
    {
        board_[Config::CenterKnee]->setPosition(pose->centralKnee);
        board_[Config::BaseConnection]->setRotation(Quaternion::fromRotationZ(pose->baseBarAngle));
        board_[Config::RulerConnection]->setRotation(Quaternion::fromRotationZ(pose->rulerBarAngle));
    }
    placeFlat(*board_[Config::RulerConnection], knee);
    placeFlat(*board_[Config::Ruler], knee);
}

// Moves the knee's object alone, as far as the arm allows. The model's rulerKneePosition_ is not
// written here, and the bars and the ruler follow at the next updateArm().
void Puzzle::moveRulerKnee(float dx, float dy)
{
    const Config& config = model().getConfig();
    const DrawingArm arm(board_[Config::BaseKnee]->getPosition(), config.getArmLength());
    SceneObject2d& knee = *board_[Config::RulerKnee];
    knee.setPosition(arm.moved(knee.getPosition(), dx, dy));
}

bool Puzzle::isOverRuler(float x, float y) const
{
    return board_[Config::Ruler]->hitTest(x, y);
}

bool Puzzle::isOverRulerKnee(float x, float y) const
{
    return board_[Config::RulerKnee]->hitTest(x, y);
}

Puzzle::ArmPart Puzzle::armPartAt(float x, float y) const
{
    const std::lock_guard lock(getSection()->getViewLock());
    // The knee is asked first: the ruler is placed at the knee's position, so the two can overlap,
    // and the ruler would otherwise take the grab.
    if (isOverRulerKnee(x, y))
        return ArmPart::RulerKnee;
    return isOverRuler(x, y) ? ArmPart::Ruler : ArmPart::None;
}

// Turns the picture only. rulerLine() reads the model's rulerAngle_, so the caller has to keep the
// two equal.
void Puzzle::setRulerAngle(float angle)
{
    board_[Config::Ruler]->setRotation(Quaternion::fromRotationZ(angle));
}

RulerLine Puzzle::rulerLine() const
{
    return RulerLine(inPlane(model().rulerKneePosition_), model().rulerAngle_);
}

SceneObject2d& Puzzle::createLine(const CrcString& name, const Vector3& start, float angle, float length)
{
    Scene2d& scene2d = scene();
    SceneObject2d& line = *scene2d.createObject2d(name);
    line.setTexture(TextureMan::instance()->loadResource(lineTexture)->createInst().get());
    line.getMaterialInst()->setMaterial(*lineMaterial_);
    line.setColor(lineColor);
    line.setRotation(Quaternion::fromRotationZ(angle));
    // Laid before it is attached, so the line enters the world with its place and length set. The
    // returned reference lets a caller lay it again through placeLine() as its length changes.
    placeLine(line, start, angle, length);
    scene2d.getWorld().attachChild(line);
    return line;
}

void Puzzle::placeLine(SceneObject2d& line, const Vector3& start, float angle, float length)
{
    // A quad of negative width faces away and is not drawn: a line laid
    // backwards is drawn forwards from its far end.
    const float back = std::min(length, 0.0f);
    line.setPosition(start + Vector3(std::cos(angle) * back, std::sin(angle) * back, 0.0f));
    line.setWidth(std::fabs(length));
    line.setTexCoords(0.0f, 0.0f, std::fabs(length) / lineTextureLength, 1.0f);
}

const Vector2& Puzzle::mousePosition() const
{
    return getGame().getRoot().getMousePos();
}

void Puzzle::playSfx(const char* name) const
{
    getGame().getRoot().playSfx(soundFolder + std::string(name));
}

// The returned id is what stopLoop() needs to end this sound.
int Puzzle::playLoop(const char* name) const
{
    return getGame().getRoot().playSfx(soundFolder + std::string(name), false, true);
}

void Puzzle::stopLoop(int id, float fade) const
{
    getGame().getRoot().stopSfx(id, fade);
}

// Scene points count from the section's corner, so a section whose left is 20 and top is 30 shows
// the point (5, 5) at (25, 35).
Vector2 Puzzle::screenPoint(const Vector2& scenePoint) const
{
    const Gamecore::Section::Rect& rect = getSection()->getRect();
    return scenePoint + Vector2(static_cast<float>(rect.left), static_cast<float>(rect.top));
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    const Model& game = model();
    // A solved puzzle, or one with no free line left, has nothing to point at, and the base class
    // answers the request.
    const std::optional<std::size_t> line = game.isSolved() ? std::nullopt : game.firstFreeLine();
    if (!line)
        return MinigameBase::react(event);
    const Gamecore::Puzzles::DrawingCompletion::LinePoints& points = game.getConfig().getTargetLines()[*line];
    const std::int32_t id = hintRecords_.newId();
    // Both ends are turned into screen points now and kept under the id, so the second flight
    // needs neither the model nor the line's index.
    const HintLine hinted{screenPoint(points.start), screenPoint(points.end)};
    // Passes this puzzle and the id along with the flight, so that its end can be matched to the
    // record in onHintVfxFlyFinished().
    postEvent(HudEvents::PlayHintVfx(std::nullopt, hinted.start, this, id));
    hintRecords_.keep(id, hinted);
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

void Puzzle::onHintVfxFlyFinished(std::int32_t hintId)
{
    const HintLine* hinted = hintRecords_.find(hintId);
    // An id without a record starts no second flight.
    if (!hinted)
    {
        ORB_NOENTRY();
        return;
    }
    // Posted without an id, so no third flight follows. The record is forgotten only afterwards,
    // because hinted points to it.
    postEvent(HudEvents::PlayHintVfx(hinted->start, hinted->end));
    hintRecords_.forget(hintId);
}

Fini::Result Puzzle::react(const GameEvents::SkipMinigame&)
{
    // The model is solved before the restart, so the states start again on a solved puzzle.
    model().skip();
    return restart();
}

Puzzle& puzzleOf(const Fini::StateBase& state)
{
    // A cast to a reference, so a state that lies in another minigame ends in std::bad_cast and
    // not in a null pointer.
    return dynamic_cast<Puzzle&>(enclosingMinigame(state));
}

// Names the states that Init can lead to: play, the solved pause or the solved end.
Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), std::string(soundFolder) + "sfx_ruler_win") {}

void LoopedSound::start()
{
    // Starting a sound that already runs does nothing, so a caller may ask on every move without
    // piling up loops. The test is whether an id is held, not its value, so an id of 0 counts as
    // running.
    if (!id_)
        id_ = puzzle_.playLoop(name_);
}

void LoopedSound::stop()
{
    if (id_)
        puzzle_.stopLoop(*id_, fade_);
    // Without this a later start() would take the sound for running and stay silent. Stopping
    // twice does no harm, as the second call finds no id.
    id_.reset();
}
}
