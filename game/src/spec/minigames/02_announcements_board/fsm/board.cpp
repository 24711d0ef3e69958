/*
 * Builds the papers, thumbtacks and magnets as scene objects and answers which of them cover each
 * other. The views in papers_ and magnets_ use the configuration's indices and hold the scene
 * objects and the drag state, while paper angles and the fixed and busy flags live in the model.
 * Cover tests look at the pictures as they stand in the scene, so a new model angle has to be
 * shown through rotatePaper before its effect can be tested. The swing follows that order for each
 * loose paper and then brings the model's flags up to date.
 */
#include "game/src/spec/minigames/02_announcements_board/fsm/board.h"

#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"

#include <cmath>

namespace FsmStates::LocationStates::Puzzles::AnnouncementsBoard
{
namespace
{
using Config = Gamecore::Puzzles::AnnouncementsBoard::Config;

constexpr float pi = 3.1415927f;
constexpr float degreesToRadians = 0.017453292f;
// A loose paper's step toward hanging straight, per frame.
constexpr float swingStep = 0.39f;
// In radians, and slightly more than one step, so a paper does not swing past zero: from 0.41 a
// step leads to 0.02, and the next call sets 0.
constexpr float swingSnap = 0.4f;
constexpr const char* maskParticles = "/particles/backgrounds/pz02_announcements_board_Mask.psysl";

// A rotation quaternion holds the sine and cosine of half the angle, given in radians: a quarter
// turn has z and w both near 0.707.
Quaternion turnAboutZ(float angle)
{
    return Quaternion(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
}

// Objects of one kind share a name, such as "magnet", so they are told apart later by pointer and
// not by name.
SceneObject2d& addObject(Scene2d& scene, const char* name, const std::string& texture, const Vector3& position,
                         const Vector2& pivot)
{
    SceneObject2d& object = *scene.createObject2d(CrcString(name));
    object.setTexture(TextureMan::instance()->loadResource(texture.c_str())->createInst().get());
    object.setPosition(position);
    object.setPivot(pivot);
    scene.getWorld().attachChild(object);
    return object;
}
}

Board::Board(Scene2d& scene, Gamecore::Puzzles::AnnouncementsBoard::Model& model) : scene_(scene), model_(model)
{
    const Config& config = model.getConfig();
    static const CrcString maskName("board_mask");
    // The mask is optional. It is made invisible, but checkMagnetPosition goes on testing points
    // against it.
    boardMask_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(maskName, scene.getWorld());
    if (boardMask_)
        boardMask_->setAlphaBase(0.0f);
    else
        ORB_LOG_ERROR("the board has no \"board_mask\": magnets may lie anywhere on it");

    for (std::size_t i = 0; i < config.getMagnetCount(); ++i)
    {
        // The position comes from the model, which holds where the magnet is now; the texture,
        // pivot and angle come from the configuration.
        SceneObject2d& magnet = addObject(scene, "magnet", config.getMagnetTextureName(i), model.getMagnetPosition(i),
                                          config.getMagnetPivot(i));
        // Magnet angles are configured in degrees, unlike the papers' final angle, which is passed
        // on below without conversion.
        magnet.setRotation(turnAboutZ(config.getMagnetAngle(i) * degreesToRadians));
        magnets_.push_back({false, &magnet});
    }

    for (std::size_t i = 0; i < config.getPaperCount(); ++i)
    {
        PaperView view;
        view.paper =
            &addObject(scene, "paper", config.getPaperTexture(i), config.getPaperPosition(i), config.getPaperPivot(i));
        const Vector3 position = config.getPaperPosition(i);
        // The ghost takes the paper's x and y but a depth of its own.
        view.ghost = &addObject(scene, "paper", config.getPaperTexture(i), Vector3(position.x, position.y, 6.2f),
                                config.getPaperPivot(i));
        view.ghost->setAlphaBase(0.4f);
        view.ghost->setColor(0xFF00FFFF);
        view.ghost->setVisible(false);
        view.ghost->setRotation(turnAboutZ(config.getPaperFinalAngle(i)));
        scene.forceRefresh(view.ghost);
        for (std::size_t t = 0; t < config.getPaperThumbtacksQuantity(i); ++t)
            view.thumbtacks.push_back(&addObject(scene, "paper_thumbtack", config.getPaperThumbtackTextureName(i, t),
                                                 config.getPaperThumbtackPosition(i, t),
                                                 config.getPaperThumbtackPivot(i, t)));
        view.isStatic = config.isStaticPosition(i);
        // Stored before rotatePaper is called, because that method looks the view up in papers_ by
        // index.
        papers_.push_back(std::move(view));
        rotatePaper(i, 0.0f);
    }

    // A layout that does not load has been reported by the particle code; the board goes on without it.
    particleNode_ = scene.createObject2d(CrcString("particle_node"));
    // The node takes a raw pointer, so release gives up the ownership held here.
    if (std::unique_ptr<ParticleMesh::Component> particles = SceneUtils::loadParticlesComponent(maskParticles, 0.0f))
        particleNode_->attachComponent(particles.release());
    particleNode_->setPosition(Vector3(0.0f, 0.0f, 0.0f));
    scene.getWorld().attachChild(*particleNode_);
    ParticleMesh::setEmittingRecursive(*particleNode_, true);
}

// An angle of 3.3 becomes about -2.98. One of 10 becomes about 3.72 and is still outside the
// range, so callers must not be more than one turn away.
float Board::wrappedOnce(float angle)
{
    if (angle > pi)
        angle -= 2.0f * pi;
    if (angle < -pi)
        angle += 2.0f * pi;
    return angle;
}

// A bad index gives null if the check lets the run go on, and the methods here test for that
// before they touch the list. The pointer stays valid because papers_ grows only in the
// constructor.
const Board::PaperView* Board::paperView(std::size_t paperIndex) const
{
    ORB_CHECK_AS(paperIndex < papers_.size(), "paperIndex < papers_.size()");
    return paperIndex < papers_.size() ? &papers_[paperIndex] : nullptr;
}

const Board::MagnetView* Board::magnetView(std::size_t magnetIndex) const
{
    ORB_CHECK_AS(magnetIndex < magnets_.size(), "magnetIndex < magnets_.size()");
    return magnetIndex < magnets_.size() ? &magnets_[magnetIndex] : nullptr;
}

// Changes the model alone; the picture follows with the next rotatePaper. An absolute value is
// stored as given, without wrapping.
void Board::setPaperAngle(std::size_t paperIndex, float value, bool absolute)
{
    if (paperView(paperIndex))
        model_.setPaperAngle(paperIndex, absolute ? value : wrappedOnce(model_.getPaperAngle(paperIndex) + value));
}

void Board::rotatePaper(std::size_t paperIndex, float offset)
{
    if (!paperView(paperIndex))
        return;
    // An offset of zero just redraws the paper, as the swing does in each call, so it leaves the
    // flag as it was.
    if (offset != 0.0f)
        wrongCombinationShown_ = false;
    PaperView& view = papers_[paperIndex];
    view.angle = model_.getPaperAngle(paperIndex) + offset;
    view.paper->setRotation(turnAboutZ(view.angle));
    // Point tests later in this frame see the new angle.
    scene_.forceRefresh(view.paper);
}

void Board::setPaperSafeAngle(std::size_t paperIndex, float angle)
{
    if (paperView(paperIndex))
        papers_[paperIndex].safeAngle = angle;
}

bool Board::isPaperActive(std::size_t paperIndex) const
{
    const PaperView* view = paperView(paperIndex);
    return view && view->active;
}

void Board::setPaperActive(std::size_t paperIndex, bool active)
{
    if (paperView(paperIndex))
        papers_[paperIndex].active = active;
}

// A magnet marked active holds no paper and is not set busy, since both cover tests pass over it.
void Board::setMagnetActive(std::size_t magnetIndex, bool active)
{
    if (magnetView(magnetIndex))
        magnets_[magnetIndex].active = active;
}

// Moves the picture only: the model's position stays as it was.
void Board::setMagnetPosition(std::size_t magnetIndex, float x, float y)
{
    if (!magnetView(magnetIndex))
        return;
    SceneObject2d& magnet = *magnets_[magnetIndex].magnet;
    magnet.setPosition(Vector3(x, y, model_.getConfig().getMagnetPosition(magnetIndex).z));
    scene_.forceRefresh(&magnet);
}

void Board::showGhost(std::size_t paperIndex, bool shown)
{
    if (paperView(paperIndex))
        papers_[paperIndex].ghost->setVisible(shown);
}

// Tests the single point where the other object is placed, not its whole picture.
bool Board::covers(const SceneObject2d& object, const SceneObject2d& point) const
{
    const Vector3& at = point.getPosition();
    return object.hitTest(at.x, at.y);
}

bool Board::checkIntersectionsWithThumbtacks(std::size_t paperIndex) const
{
    const PaperView* view = paperView(paperIndex);
    if (!view)
        return false;
    // Stops before the paper itself, so its own thumbtacks and those of later papers do not block
    // it. The first paper has nothing to meet.
    for (std::size_t j = 0; j < paperIndex; ++j)
        for (const SceneObject2d* thumbtack : papers_[j].thumbtacks)
            if (covers(*view->paper, *thumbtack))
                return true;
    return false;
}

bool Board::isPaperUnderMagnet(std::size_t paperIndex) const
{
    const PaperView* view = paperView(paperIndex);
    if (!view)
        return false;
    for (const MagnetView& magnet : magnets_)
        if (!magnet.active && covers(*view->paper, *magnet.magnet))
            return true;
    return false;
}

bool Board::checkMagnetPosition(std::size_t magnetIndex, float x, float y) const
{
    if (!magnetView(magnetIndex))
        return false;
    if (boardMask_ && !boardMask_->hitTest(x, y))
        return false;
    const Vector2& pivot = magnets_[magnetIndex].magnet->getPivot();
    // The summed pivots are the half-size of the box two pictures may not share.
    const auto clashes = [&](const SceneObject2d& other) {
        const Vector3& at = other.getPosition();
        // Pivots of 20 and 30 give 50: a distance of exactly 50 still clashes, provided the other
        // axis is within its limit too.
        const float w = std::fabs(pivot.x + other.getPivot().x);
        const float h = std::fabs(pivot.y + other.getPivot().y);
        return std::fabs(at.x - x) <= w && std::fabs(at.y - y) <= h;
    };
    for (const PaperView& paper : papers_)
        for (const SceneObject2d* thumbtack : paper.thumbtacks)
            if (clashes(*thumbtack))
                return false;
    // The magnet's own picture is left out, or it would refuse places close to where it already
    // lies.
    for (std::size_t n = 0; n < magnets_.size(); ++n)
        if (n != magnetIndex && clashes(*magnets_[n].magnet))
            return false;
    return true;
}

bool Board::isMagnetOverPaper(std::size_t magnetIndex, float x, float y) const
{
    if (!magnetView(magnetIndex))
        return false;
    // The magnet itself is what a pick finds at its own click: look past it.
    for (const PaperView& view : papers_)
        if (!view.isStatic && view.paper->hitTest(x, y))
            return true;
    return false;
}

void Board::updatePapersFixed()
{
    for (std::size_t i = 0; i < papers_.size(); ++i)
        model_.setPaperFixed(i, papers_[i].isStatic || isPaperUnderMagnet(i));
}

// All flags are cleared before any is set. Clearing them paper by paper would let a later paper
// wipe out what an earlier one had found.
void Board::updateMagnetsBusy()
{
    for (std::size_t m = 0; m < magnets_.size(); ++m)
        model_.setMagnetBusy(m, false);
    for (const PaperView& paper : papers_)
        for (std::size_t m = 0; m < magnets_.size(); ++m)
            if (!magnets_[m].active && covers(*paper.paper, *magnets_[m].magnet))
                model_.setMagnetBusy(m, true);
}

// One call moves each loose paper by one step: from 1.0 the angle goes to 0.61, then 0.22, then 0,
// unless a thumbtack stops it. Static papers, those being turned and those under a magnet are
// passed over.
void Board::swingLoosePapers()
{
    for (std::size_t i = 0; i < papers_.size(); ++i)
    {
        const PaperView& view = papers_[i];
        if (view.isStatic || view.active || isPaperUnderMagnet(i))
            continue;
        const float angle = model_.getPaperAngle(i);
        if (angle >= -swingSnap && angle <= swingSnap)
            setPaperAngle(i, 0.0f, true);
        else
        {
            setPaperAngle(i, angle < 0.0f ? swingStep : -swingStep, false);
            // The step has to be on show before the thumbtack test, which looks at the turned
            // picture. If the paper now covers a thumbtack it goes back to its safe angle;
            // otherwise the new angle becomes the safe one.
            rotatePaper(i, 0.0f);
            if (checkIntersectionsWithThumbtacks(i))
                setPaperAngle(i, view.safeAngle, true);
            else
                setPaperSafeAngle(i, model_.getPaperAngle(i));
        }
        // Shows the angle finally chosen, which the snap to zero or the return to the safe angle
        // has changed in the model alone.
        rotatePaper(i, 0.0f);
        // Turning this paper can change what it covers, so both sets of flags are worked out again
        // before the next paper is looked at.
        updateMagnetsBusy();
        updatePapersFixed();
    }
}

// A static paper gives no result, just as an unknown object does, so callers cannot pick it for
// turning.
std::optional<std::size_t> Board::findPaperByObject(const SceneObject2d* object) const
{
    for (std::size_t i = 0; i < papers_.size(); ++i)
        if (papers_[i].paper == object && !papers_[i].isStatic)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> Board::findMagnetByObject(const SceneObject2d* object) const
{
    for (std::size_t m = 0; m < magnets_.size(); ++m)
        if (magnets_[m].magnet == object)
            return m;
    return std::nullopt;
}
}
