/*
 * Keeps one scene object per jigsaw piece in step with the model, which holds positions, angles,
 * locks and batches. Setup creates the objects; afterwards `updateSceneFromModel` and
 * `updateModelFromScene` copy between the two sides. Depth changes and box measuring work on the
 * scene, turning and snapping on the model, so a copy in the right direction is needed between
 * them or one side overwrites the other's changes. A hint request chooses a piece, posts an effect
 * under an id and continues in `onHintVfxFlyFinished`, while updates drive the fade of the turn
 * hint.
 */
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_drag_piece.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_piece_pick.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_states.h"
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"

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
#include "engine/internals/math/random15.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <utility>

namespace FsmStates::LocationStates::Puzzles::Jigsaw
{
namespace
{
using Gamecore::Puzzles::Jigsaw::Config;
using Gamecore::Puzzles::Jigsaw::Model;
using Gamecore::Puzzles::Jigsaw::PieceConfig;

const CrcString hintRotateName("hint_rotate");
const CrcString pieceName("piece");

// In the order the game's states are known to the machine.
const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::Jigsaw::registration());
const Fini::StateRegistrations<Puzzle, Active, DragPiece, Idle, Init, Solved, SolvedIdle> stateRegistrations;

// The cast is unchecked: the base must already hold a model, and it must be the jigsaw's.
Model& jigsawModel(MinigameBase& base)
{
    return static_cast<Model&>(*base.getModel());
}

Vector2 xy(const Vector3& v)
{
    return {v.x, v.y};
}

// Halves away from zero.
float whole(float value)
{
    return std::round(value);
}
}

Puzzle::Puzzle() : model_(jigsawModel(*this)), hintRotateAlpha_(Vector1(0.0f), Vector1(0.0f), 1.0f)
{
    // `config()` reads through `model_`, which is declared before the other members and therefore
    // bound by now. The speed of 1 from the initializer list lasts only until this call.
    hintRotateAlpha_.speed(config().getHintFadeSpeed());
    setup();
}

Puzzle::~Puzzle() = default;

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

const Config& Puzzle::config() const
{
    return model_.getConfig();
}

void Puzzle::setup()
{
    // A model that is already randomized is left alone, so entering the state again keeps the
    // arrangement reached so far.
    if (!model_.isRandomized())
        model_.randomize();
    ORB_CHECK(pieces_.empty());
    Gamecore::Section* section = getSection();
    if (!section)
        return;
    // The lock covers both the test for an initialized view and the creation of the objects.
    // Without a section or scene the method leaves `pieces_` empty.
    const std::lock_guard lock(section->getViewLock());
    Scene2d* scene = section->isViewInited() ? section->getScene() : nullptr;
    if (!scene)
        return;
    for (int index = 0; index < static_cast<int>(config().getNumPieces()); ++index)
    {
        SceneObject2d* piece = scene->createObject2d(pieceName);
        scene->getWorld().attachChild(*piece);
        pieces_.push_back(piece);
        // With extra textures the name contains the angle, so the picture is left to
        // `updateSceneFromModel`; otherwise one picture serves all angles and can be set here.
        if (!config().hasExtraTextures())
            setPieceTexture(index, false);
        const PieceConfig& pieceConfig = config().getPieceConfig(index);
        piece->setPivot(pieceConfig.getPivot());
        const Vector2 size = pieceConfig.getSize(0);
        piece->setSize(size.x, size.y);
    }
    // A missing hint object is only logged. `hintRotateObj_` then stays null, which is why its
    // users test it first.
    SceneNode* found = scene->getWorld().findNode(hintRotateName);
    hintRotateObj_ = found ? found->asObject2d() : nullptr;
    if (!hintRotateObj_)
        ORB_LOG_ERROR("%s: SceneObject2d \"%s\" not found!", className().c_str(), hintRotateName.text.c_str());
}

// Builds the name from prefix, two-digit number, angle and suffix. With first index 1, piece 4
// gives "05"; with extra textures and an angle of 90 it becomes "05_90", and the suffix, if asked
// for and configured, comes last.
std::string Puzzle::textureName(int index, bool suffixed) const
{
    const std::string& suffix = suffixed && config().getFreeTextureSuffix() ? *config().getFreeTextureSuffix() : "";
    char number[32];
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(config().getFirstIndex()) + index);
    std::string name = config().getTexturePrefix() + number;
    if (config().hasExtraTextures())
        name += "_" + std::to_string(model_.getPieceRotationAngle(index));
    return name + suffix;
}

void Puzzle::setPieceTexture(int index, bool suffixed)
{
    const boost::intrusive_ptr<Texture> texture = TextureMan::instance()->loadResource(textureName(index, suffixed));
    SceneObject2d& piece = *pieces_[index];
    // The size is read before the new texture is set so that it can be put back afterwards. An
    // object that has no size yet takes whatever the texture gives it.
    const float width = piece.getWidth();
    const float height = piece.getHeight();
    piece.setTexture(texture->createInst().get());
    // The configured size, not the picture's.
    if (width > 0.0f && height > 0.0f)
        piece.setSize(width, height);
}

// Copies position, angle and picture of each piece to its object. Run it after changing the model
// and before any depth operation, because those start from the objects' current positions.
void Puzzle::updateSceneFromModel()
{
    ORB_CHECK(pieces_.size() == config().getNumPieces());
    for (int index = 0; index < static_cast<int>(pieces_.size()); ++index)
    {
        SceneObject2d* piece = pieces_[index];
        ORB_CHECK(piece);
        if (!piece)
            continue;
        piece->setPosition(model_.getPiecePosition(index));
        const bool free = !model_.isPieceLocked(index);
        if (config().hasExtraTextures())
        {
            // The size kept by `setPieceTexture` belongs to the previous angle, so the size for
            // the current angle has to be set after it.
            setPieceTexture(index, free);
            const Vector2 size = config().getPieceConfig(index).getSize(model_.getPieceRotationAngle(index));
            piece->setSize(size.x, size.y);
        }
        else
        {
            // Degrees to radians, then halved, since a quaternion holds the half angle: 90 degrees
            // gives about 0.785, and sine and cosine are both about 0.707, a turn about the z
            // axis.
            const float half = static_cast<float>(model_.getPieceRotationAngle(index)) * 0.017453292f * 0.5f;
            piece->setRotation(Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half)));
            if (config().getFreeTextureSuffix())
                setPieceTexture(index, free);
        }
        // Hit tests in the same frame see the new place.
        piece->refresh();
    }
}

// Copies positions only, depth included; angles and locks are never read back from the scene.
// Model positions changed since the last `updateSceneFromModel` would be lost here.
void Puzzle::updateModelFromScene()
{
    for (int index = 0; index < static_cast<int>(pieces_.size()); ++index)
    {
        ORB_CHECK(pieces_[index]);
        if (pieces_[index])
            model_.setPiecePosition(index, pieces_[index]->getPosition());
    }
}

// The tolerance is half the smallest distance between two cells, measured along the larger axis.
// Cells 100 apart give 50, and a piece exactly 50 off does not count. With this strict limit a
// piece can cover at most one cell, so full cover means that each piece lies in a different cell.
bool Puzzle::coversEveryCell() const
{
    const int count = static_cast<int>(config().getNumPieces());
    // Cells lie side by side: half the nearest two cells' distance is half a cell.
    float half = std::numeric_limits<float>::max();
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
        {
            const Vector2 d = config().getPieceConfig(a).getPosition() - config().getPieceConfig(b).getPosition();
            half = std::min(half, std::max(std::fabs(d.x), std::fabs(d.y)) / 2.0f);
        }
    // With fewer than two pieces there is no distance to measure, and two cells at the same place
    // would make the tolerance zero.
    if (count < 2 || half <= 0.0f)
        return false;
    for (int cell = 0; cell < count; ++cell)
    {
        const Vector2& middle = config().getPieceConfig(cell).getPosition();
        bool covered = false;
        for (int piece = 0; piece < count && !covered; ++piece)
        {
            const Vector3 at = model_.getPiecePosition(piece);
            covered = std::fabs(at.x - middle.x) < half && std::fabs(at.y - middle.y) < half;
        }
        if (!covered)
            return false;
    }
    return true;
}

std::optional<int> Puzzle::findPieceByPos(int x, int y) const
{
    return findNearestHit(pieces_, static_cast<float>(x), static_cast<float>(y));
}

// Moves the batch by as many depth steps as there are pieces, which clears all normalized layers
// and keeps the order inside the batch. With 12 pieces, start 100 and step -1, the layers reach 89
// at most; a raise of -12 puts a piece from 100 at 88, in front of them. Only the scene changes.
void Puzzle::bringPieceBatchToFront(int index)
{
    std::vector<int> batch;
    model_.getPieceBatch(index, batch);
    const float raise = config().getZStep() * static_cast<float>(pieces_.size());
    for (const int member : batch)
    {
        Vector3 position = pieces_[member]->getPosition();
        position.z += raise;
        pieces_[member]->setPosition(position);
    }
}

void Puzzle::bringFreePiecesToFront()
{
    const float raise = config().getZStep() * static_cast<float>(pieces_.size());
    for (int index = 0; index < static_cast<int>(pieces_.size()); ++index)
    {
        if (model_.isPieceLocked(index))
            continue;
        Vector3 position = pieces_[index]->getPosition();
        position.z += raise;
        pieces_[index]->setPosition(position);
    }
}

// Walks the pieces from the largest depth to the smallest and gives each distinct depth the next
// layer; equal depths share one. With start 100 and step -1, depths 100, 100, 97 and 85 become
// 100, 100, 99 and 98. The result is in the scene until `updateModelFromScene` stores it.
void Puzzle::normalizePieceDepths()
{
    std::vector<std::pair<float, SceneObject2d*>> depths;
    for (SceneObject2d* piece : pieces_)
        depths.emplace_back(piece->getPosition().z, piece);
    std::sort(depths.begin(), depths.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::reverse(depths.begin(), depths.end());
    float layer = config().getZStart();
    for (std::size_t i = 0; i < depths.size(); ++i)
    {
        Vector3 position = depths[i].second->getPosition();
        position.z = layer;
        depths[i].second->setPosition(position);
        // Compares the depths saved before the loop, because the objects themselves are already
        // being rewritten.
        if (i + 1 < depths.size() && depths[i + 1].first != depths[i].first)
            layer += config().getZStep();
    }
}

// Measures the batch from the scene objects, so they must be in step with the model. Two 100 by
// 100 pieces with pivot (50, 50) at (150, 150) and (250, 150) span (100, 100) to (300, 200): the
// size is (200, 100) and the first piece's offset (50, 50).
void Puzzle::calcPieceBatchInfo(int index, Vector2& size, Vector2& offset) const
{
    ORB_CHECK_AS(index >= 0 && index < static_cast<int>(pieces_.size()), "pieceIndex < pieces_.size()");
    const float largest = std::numeric_limits<float>::max();
    Vector2 leftTop(largest, largest);
    Vector2 rightBottom(-largest, -largest);
    std::vector<int> batch;
    model_.getPieceBatch(index, batch);
    for (const int member : batch)
    {
        const SceneObject2d& piece = *pieces_[member];
        const Quaternion& q = piece.getRotation();
        const Vector2& pivot = piece.getPivot();
        const Vector3 corner1 = piece.getPosition() - q.rotate(Vector3(pivot.x, pivot.y, 0.0f));
        // Only two opposite corners are taken. They bound the piece exactly when its angle is a
        // multiple of 90 degrees.
        const Vector3 corner2 = corner1 + q.rotate(Vector3(piece.getWidth(), piece.getHeight(), 0.0f));
        leftTop.x = std::min({leftTop.x, corner1.x, corner2.x});
        leftTop.y = std::min({leftTop.y, corner1.y, corner2.y});
        rightBottom.x = std::max({rightBottom.x, corner1.x, corner2.x});
        rightBottom.y = std::max({rightBottom.y, corner1.y, corner2.y});
    }
    ORB_CHECK(rightBottom.x > leftTop.x);
    ORB_CHECK(rightBottom.y > leftTop.y);
    size = rightBottom - leftTop;
    offset = xy(pieces_[index]->getPosition()) - leftTop;
}

// Shifts each axis separately by the amount the box sticks out. With bounds 0 to 800, width 200
// and offset 50, a wanted x of 700 puts the right edge at 850 and is corrected to 650; a wanted 20
// puts the left edge at -30 and becomes 50. The depth passes through unchanged.
Vector3 Puzzle::clampPieceBatchPosition(const Vector2& offset, const Vector3& wanted, const Vector2& size) const
{
    const Rect& bounds = config().getMovePosBounds();
    const auto correction = [](float low, float high, float start, float extent) {
        if (const float e = low - start; e > 0.0f)
            return e;
        const float e = high - (extent + start);
        return e < 0.0f ? e : 0.0f;
    };
    const float left = wanted.x - offset.x;
    const float top = wanted.y - offset.y;
    return {wanted.x + correction(static_cast<float>(bounds.left_), static_cast<float>(bounds.right_), left, size.x),
            wanted.y + correction(static_cast<float>(bounds.top_), static_cast<float>(bounds.bottom_), top, size.y),
            wanted.z};
}

// Reads and writes positions in the model only, so a caller that moved objects must store them
// first and update the scene afterwards. The batch is also remembered as the last moved one, which
// the joining methods rely on.
void Puzzle::rotatePieceBatch(int index, const Vector3& point)
{
    lastMovedPieceBatch_.clear();
    model_.getPieceBatch(index, lastMovedPieceBatch_);
    ORB_CHECK(!lastMovedPieceBatch_.empty());
    const int step = config().getRotationStepDegrees();
    const int oldAngle = model_.getPieceRotationAngle(lastMovedPieceBatch_.front());
    // The whole batch takes its angle from the front member, and the remainder wraps it: 270 plus
    // a step of 90 gives 0.
    const int newAngle = (oldAngle + step) % 360;
    for (const int member : lastMovedPieceBatch_)
        model_.setPieceRotationAngle(member, newAngle);

    if (config().hasExtraTextures())
    {
        ORB_CHECK(lastMovedPieceBatch_.size() == 1);
        const Vector3 c = model_.getPiecePosition(index);
        const Vector2& pivot = config().getPieceConfig(index).getPivot();
        // The point is expressed from the picture's corner, converted to the new angle, and the
        // piece placed so that it falls under the point again. With pivot (50, 50), piece at (200,
        // 200) and point (230, 200), local is (80, 50); if that converts to (50, 80), the piece
        // goes to (230, 170).
        const Vector2 local(point.x - c.x + pivot.x, point.y - c.y + pivot.y);
        const Vector2 moved = config().getPieceConfig(index).convertLocalPointBetweenAngles(local, oldAngle, newAngle);
        model_.setPiecePosition(index, {point.x - (moved.x - pivot.x), point.y - (moved.y - pivot.y), c.z});
        return;
    }
    for (const int member : lastMovedPieceBatch_)
    {
        const Vector3 c = model_.getPiecePosition(member);
        const Vector3 turned = Model::rotateOffset({c.x - point.x, c.y - point.y, 0.0f}, step);
        // Rounding to whole coordinates keeps small errors from adding up over repeated turns.
        model_.setPiecePosition(member, {whole(point.x + turned.x), whole(point.y + turned.y), c.z});
    }
}

// Joins two pieces, and when exactly one was locked, locks the joined batch as well. If both were
// free, the method ends with only the model changed, and the caller has to update the scene.
void Puzzle::attachPieceToPiece(int first, int second)
{
    const bool firstLocked = model_.isPieceLocked(first);
    const bool secondLocked = model_.isPieceLocked(second);
    if (!firstLocked || !secondLocked)
    {
        const bool secondMoved =
            std::find(lastMovedPieceBatch_.begin(), lastMovedPieceBatch_.end(), second) != lastMovedPieceBatch_.end();
        // The piece passed first is the free one when the other is locked, or the one moved last
        // when both are free, so that locked and resting pieces keep their places.
        if (firstLocked || (!secondLocked && secondMoved))
            model_.snapPieceToPiece(second, first);
        else
            model_.snapPieceToPiece(first, second);
    }
    model_.attachPieces(first, second);
    if (firstLocked == secondLocked)
        return;
    std::vector<int> batch;
    model_.getPieceBatch(second, batch);
    for (const int member : batch)
        model_.lockPiece(member);
    // The snap exists only in the model so far. It must reach the scene before the depth steps, or
    // the final copy back would restore the old positions. Raising the free pieces leaves the
    // locked ones behind them.
    updateSceneFromModel();
    bringFreePiecesToFront();
    normalizePieceDepths();
    updateModelFromScene();
}

// Locks the members of `lastMovedPieceBatch_`, so that list must hold the piece's batch when this
// is called.
void Puzzle::attachPieceToWall(int index)
{
    ORB_CHECK_AS(std::find(lastMovedPieceBatch_.begin(), lastMovedPieceBatch_.end(), index) !=
                     lastMovedPieceBatch_.end(),
                 "lastMovedPieceBatch_.end() != std::find(lastMovedPieceBatch_.begin(), lastMovedPieceBatch_.end(), "
                 "pieceIndex)");
    model_.snapPieceToWall(index);
    for (const int member : lastMovedPieceBatch_)
        model_.lockPiece(member);
    updateSceneFromModel();
    bringFreePiecesToFront();
    normalizePieceDepths();
    updateModelFromScene();
}

void Puzzle::playSound(const std::string& name) const
{
    if (name.empty())
        return;
    getGame().getRoot().playSfx("/sound/sfx/minigames/" + std::string(Config::folderName) + "/" + name);
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    updateRotateHint(event.dt);
    MinigameBase::react(event);
    return Fini::Result::unhandled();
}

void Puzzle::updateRotateHint(float dt)
{
    // The speed is the configuration's, set once: a reload enters the state anew.
    hintRotateAlpha_.update(dt);
    if (hintRotateObj_ && hintRotateObj_->getAlphaBase() != hintRotateAlpha_.current_.x)
        hintRotateObj_->setAlphaBase(hintRotateAlpha_.current_.x);
    // The hold time runs only at full alpha, so fading in does not use it up. Once it has run out
    // it is cleared, and the fade out starts a single time.
    if (hintRotateAlpha_.current_.x != 1.0f || !hintRotateHoldTime_)
        return;
    *hintRotateHoldTime_ -= dt;
    if (*hintRotateHoldTime_ > 0.0f)
        return;
    hintRotateHoldTime_.reset();
    hintRotateAlpha_.setTarget(Vector1(0.0f), false);
}

Vector2 Puzzle::rotateHintPoint(int index) const
{
    const Vector2& pivot = config().getPieceConfig(index).getPivot();
    const Vector2 turned =
        config().getPieceConfig(index).convertLocalPointBetweenAngles(pivot, 0, model_.getPieceRotationAngle(index));
    return xy(pieces_[index]->getPosition()) + (turned - pivot);
}

// The map passed in decides the kind of hint by its address, so it must be one of the two members
// and not a copy. Both maps draw from one counter, which keeps an id from occurring in both, and
// the entry is made before the effect that will report the id is posted.
void Puzzle::postHint(int index, std::map<std::int32_t, int>& hints)
{
    bringPieceBatchToFront(index);
    normalizePieceDepths();
    updateModelFromScene();
    const std::int32_t id = hintIdCounter_++;
    hints[id] = index;
    const Vector2 target = &hints == &placeHints_ ? xy(pieces_[index]->getPosition()) : rotateHintPoint(index);
    postEvent(HudEvents::PlayHintVfx(std::nullopt, target, this, id, 0.0f));
    postEvent(HudEvents::NotifyHintUsed());
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    std::vector<int> places;
    std::vector<int> turns;
    for (int index = 0; index < static_cast<int>(pieces_.size()); ++index)
    {
        const bool turned = model_.getPieceRotationAngle(index) != 0;
        // Placing hints need a free, upright piece that could be locked. They are preferred; a
        // turn hint is given only when there are none, and with neither the base class answers.
        if (!model_.isPieceLocked(index) && !turned && model_.canPieceBeLocked(index))
            places.push_back(index);
        if (turned)
        {
            ORB_CHECK_AS(!model_.isPieceLocked(index), "!model_.isPieceLocked(idx)");
            turns.push_back(index);
        }
    }
    if (!places.empty())
        postHint(places[static_cast<std::size_t>(Random15::next()) % places.size()], placeHints_);
    else if (!turns.empty())
        postHint(turns[static_cast<std::size_t>(Random15::next()) % turns.size()], rotateHints_);
    else
        return MinigameBase::react(event);
    return Fini::Result::handled();
}

void Puzzle::onHintVfxFlyFinished(std::int32_t hintId)
{
    if (const auto place = placeHints_.find(hintId); place != placeHints_.end())
    {
        const int index = place->second;
        placeHints_.erase(place);
        // The second effect flies from the piece to its cell. It carries no callback, so it does
        // not come back here.
        postEvent(HudEvents::PlayHintVfx(xy(pieces_.at(index)->getPosition()),
                                         config().getPieceConfig(index).getPosition(), nullptr, 0, 0.0f));
        return;
    }
    if (const auto turn = rotateHints_.find(hintId); turn != rotateHints_.end())
    {
        const int index = turn->second;
        rotateHints_.erase(turn);
        if (hintRotateObj_)
        {
            // The point is worked out again, since the piece may have been moved or turned while
            // the effect was flying.
            const Vector2 at = rotateHintPoint(index);
            hintRotateObj_->setPosition({at.x, at.y, pieces_.at(index)->getPosition().z});
        }
        hintRotateAlpha_.setTarget(Vector1(1.0f), false);
        hintRotateHoldTime_ = config().getHintShowTime();
        return;
    }
    ORB_NOENTRY();
}
}
