/*
 * Keeps the play state of a jigsaw: where each piece lies, its angle, its lock, and which pairs
 * are joined. All of it is sized from the configuration on reset, and randomize then deals layouts
 * until countPossibleAttachments finds nothing to join. Batches are not stored; getPieceBatch
 * rebuilds one from attachments_ when it is asked for, and the snapping and locking code relies on
 * it. Snapping only moves pieces, while attachPieces only records a join, so a caller needs both.
 * isSolved reads the recorded joins and locks, never the positions.
 */
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Gamecore::Puzzles::Jigsaw
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

// Pi / 180: 90 degrees become about 1.5708 radians.
constexpr float radiansPerDegree = 0.017453292f;
// Dealt angles are this many steps or fewer, before wrapping at 360.
constexpr int dealtTurns = 160;

bool contains(const std::vector<int>& batch, int index)
{
    return std::find(batch.begin(), batch.end(), index) != batch.end();
}

// Whole pixels, in doubles so that absurd sizes cannot overflow.
double whole(float value)
{
    // Drops the fraction towards zero: 10.7 gives 10 and -10.7 gives -10.
    return std::trunc(static_cast<double>(value));
}

// Refuses infinities as well as NaN, which would fail every threshold comparison.
bool isFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so it is ready for a static initialiser in another file whichever
    // of the two runs first.
    static const PuzzleDesc<Model> desc("jigsaw");
    return desc;
}

void Model::Piece::serialize(SerializeArchive& arc)
{
    // One sequence serves both saving and loading, so changing the order changes the format of
    // saved records.
    arc % position_ % angle_ % locked_;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), cfg_(*this, configPath)
{
    // cfg_ has been constructed by now, and the number of pieces comes from it.
    reset();
}

Vector3 Model::rotateOffset(const Vector3& offset, int angle)
{
    // A unit quaternion holds the sine and cosine of half the turn, so 90 degrees uses those of
    // 45. The axis is z, which leaves the offset's depth alone.
    const float half = static_cast<float>(angle) * radiansPerDegree * 0.5f;
    return Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half)).rotate(offset);
}

void Model::resetImpl()
{
    const std::size_t count = cfg_.getNumPieces();
    randomized_ = false;
    pieces_.assign(count, Piece());
    // A pair is stored under its smaller index, so the last piece needs no list: 4 pieces have 3
    // lists. Without the test for zero, the unsigned count - 1 would wrap to a huge size.
    attachments_.assign(count == 0 ? 0 : count - 1, {});
}

bool Model::fitsConfig() const
{
    const std::size_t count = cfg_.getNumPieces();
    if (pieces_.size() != count || attachments_.size() != (count == 0 ? 0 : count - 1))
        return false;
    const int step = cfg_.getRotationStepDegrees();
    for (const Piece& piece : pieces_)
    {
        // With a step of 90 the angles 0, 90, 180 and 270 pass, while 45 and 360 do not. Other
        // code compares angles for equality, so each turn must have a single value.
        if (piece.angle_ < 0 || piece.angle_ >= 360 || piece.angle_ % step != 0 || !isFinite(piece.position_))
            return false;
    }
    for (std::size_t index = 0; index < attachments_.size(); ++index)
    {
        for (const std::uint32_t attached : attachments_[index])
        {
            // arePiecesAttached searches only the list of the smaller index, so an entry that is
            // not larger than its list's index could never be found. With 4 pieces, list 1 may
            // name 2 and 3.
            if (attached <= index || attached >= count)
                return false;
        }
    }
    return true;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    arc % randomized_;
    serializePlainContainer(arc, pieces_);
    // The number of lists comes first, then each list in turn. When loading, a negative count is
    // taken as zero and the lists are created empty before they are filled.
    serializeNested(arc, attachments_, [](SerializeArchive& a, std::vector<std::vector<std::uint32_t>>& lists) {
        if (a.isLoading())
            lists.assign(std::max(SerializeContainers::loadCount(a), 0), {});
        else
            SerializeContainers::saveCount(a, lists.size());
        for (std::vector<std::uint32_t>& list : lists)
            serializePlainContainer(a, list);
    });
}

// Locks this piece alone; the rest of its batch keeps its own flags, so a caller locking a batch
// must go through its members.
void Model::lockPiece(int index)
{
    ORB_CHECK(cfg_.areWallsEnabled());
    pieces_.at(index).locked_ = true;
}

bool Model::arePiecesAttachable(int first, int second) const
{
    ORB_CHECK_AS(first != second, "firstPieceIndex != secondPieceIndex");
    const PieceConfig& firstConfig = cfg_.getPieceConfig(first);
    const PieceConfig& secondConfig = cfg_.getPieceConfig(second);
    ORB_CHECK_AS(firstConfig.hasNeighbour(second) == secondConfig.hasNeighbour(first),
                 "firstPieceConfig.hasNeighbour(secondPieceIndex) == secondPieceConfig.hasNeighbour(firstPieceIndex)");
    // Only the first piece's list decides, so a neighbour written on one side is attachable only
    // when asked from that side.
    if (!firstConfig.hasNeighbour(second))
        return false;
    const Piece& a = pieces_.at(first);
    const Piece& b = pieces_.at(second);
    if (a.angle_ != b.angle_ || (cfg_.hasExtraTextures() && a.angle_ != 0))
        return false;
    // The offset runs from first to second as solved and is turned by their common angle. Solved
    // at (100, 100) and (150, 100), it is (50, 0); with first now at (300, 200), unturned, and a
    // threshold of 10, second fits for x from 340 to 360 and y from 190 to 210. Depth is not
    // compared.
    const Vector2 solvedOffset = secondConfig.getPosition() - firstConfig.getPosition();
    const Vector3 d = rotateOffset({solvedOffset.x, solvedOffset.y, 0.0f}, a.angle_);
    const float threshold = cfg_.getAttachThreshold();
    return std::fabs(b.position_.x - (a.position_.x + d.x)) <= threshold &&
           std::fabs(b.position_.y - (a.position_.y + d.y)) <= threshold;
}

// The threshold applies to each axis and is inclusive: a solved x of 100 with a threshold of 10
// accepts 90 to 110.
bool Model::isPieceAttachableToWall(int index) const
{
    const PieceConfig& config = cfg_.getPieceConfig(index);
    const Piece& piece = pieces_.at(index);
    const float threshold = cfg_.getAttachThreshold();
    return piece.angle_ == 0 && config.touchesWall() &&
           std::fabs(piece.position_.x - config.getPosition().x) <= threshold &&
           std::fabs(piece.position_.y - config.getPosition().y) <= threshold;
}

unsigned Model::countPossibleAttachments() const
{
    unsigned count = 0;
    for (int index = 0; index < static_cast<int>(pieces_.size()); ++index)
    {
        for (const int neighbour : cfg_.getPieceConfig(index).getNeighbours())
            count += arePiecesAttachable(index, neighbour) ? 1 : 0;
        count += isPieceAttachableToWall(index) ? 1 : 0;
    }
    return count;
}

bool Model::arePiecesAttached(int first, int second) const
{
    const auto count = static_cast<int>(cfg_.getNumPieces());
    ORB_CHECK_AS(first != second, "firstPieceIndex != secondPieceIndex");
    ORB_CHECK_AS(first < count, "firstPieceIndex < cfg_.getNumPieces()");
    ORB_CHECK_AS(second < count, "secondPieceIndex < cfg_.getNumPieces()");
    // The checks above only report, so bad indices are answered here before the lookup. Two
    // different valid indices put the smaller at count - 2 at most, which is the last list.
    if (first == second || first < 0 || second < 0 || first >= count || second >= count)
        return false;
    // The order of the arguments does not matter: (5, 2) and (2, 5) both look for 5 in list 2.
    const std::vector<std::uint32_t>& attached = attachments_.at(std::min(first, second));
    return std::find(attached.begin(), attached.end(), static_cast<std::uint32_t>(std::max(first, second))) !=
           attached.end();
}

// Records the join without moving anything. Snap first: once joined, both pieces belong to one
// batch, and a shift would carry them together and leave the gap as it was.
void Model::attachPieces(int first, int second)
{
    ORB_CHECK_AS(!arePiecesAttached(first, second), "!arePiecesAttached(firstPieceIndex, secondPieceIndex)");
    ORB_CHECK_AS(arePiecesAttachable(first, second), "arePiecesAttachable(firstPieceIndex, secondPieceIndex)");
    attachments_.at(std::min(first, second)).push_back(static_cast<std::uint32_t>(std::max(first, second)));
}

void Model::getPieceBatch(int index, std::vector<int>& batch) const
{
    ORB_CHECK_AS(!contains(batch, index), "batch.end() == std::find(batch.begin(), batch.end(), pieceIndex)");
    batch.push_back(index);
    for (const int neighbour : cfg_.getPieceConfig(index).getNeighbours())
    {
        // The piece is added before its neighbours are visited and members are skipped, so a
        // closed ring of joined pieces ends the recursion. With 0-1 and 1-2 joined, starting at 0
        // gives 0, 1, 2.
        if (arePiecesAttached(index, neighbour) && !contains(batch, neighbour))
            getPieceBatch(neighbour, batch);
    }
}

// Shifts every member by the same amount, which keeps their offsets to each other. Without a depth
// each member keeps its own.
void Model::moveBatch(int index, float dx, float dy, const std::optional<float>& depth)
{
    std::vector<int> batch;
    getPieceBatch(index, batch);
    for (const int member : batch)
    {
        Vector3& position = pieces_[member].position_;
        position.x += dx;
        position.y += dy;
        if (depth)
            position.z = *depth;
    }
}

void Model::snapPieceToPiece(int movable, int fixed)
{
    ORB_CHECK_AS(!isPieceLocked(movable), "!isPieceLocked(movablePieceIndex)");
    ORB_CHECK_AS(getPieceRotationAngle(movable) == getPieceRotationAngle(fixed),
                 "getPieceRotationAngle(movablePieceIndex) == getPieceRotationAngle(fixedPieceIndex)");
    // This offset runs from fixed to movable. With an offset of (50, 0), no turn and fixed at
    // (300, 200), movable belongs at (350, 200); lying at (345, 204), its batch shifts by (5, -4).
    const Vector2 solvedOffset = cfg_.getPieceConfig(movable).getPosition() - cfg_.getPieceConfig(fixed).getPosition();
    const Vector3 d = rotateOffset({solvedOffset.x, solvedOffset.y, 0.0f}, getPieceRotationAngle(movable));
    const Vector3 target = getPiecePosition(fixed);
    const Vector3 current = getPiecePosition(movable);
    moveBatch(movable, target.x + d.x - current.x, target.y + d.y - current.y, target.z);
    // A zero shift that only sets the depth, since other members of fixed's batch may lie on
    // different layers.
    moveBatch(fixed, 0.0f, 0.0f, target.z);
}

void Model::snapPieceToWall(int index)
{
    ORB_CHECK_AS(!isPieceLocked(index), "!isPieceLocked(pieceIndex)");
    ORB_CHECK_AS(getPieceRotationAngle(index) == 0, "getPieceRotationAngle(pieceIndex) == 0");
    const Vector2& place = cfg_.getPieceConfig(index).getPosition();
    // This refers to the position about to be moved, but both differences are computed before
    // moveBatch changes it.
    const Vector3& current = getPiecePosition(index);
    moveBatch(index, place.x - current.x, place.y - current.y, std::nullopt);
}

bool Model::canPieceBeLocked(int index) const
{
    ORB_CHECK_AS(!isPieceLocked(index), "!isPieceLocked(index)");
    std::vector<int> batch;
    getPieceBatch(index, batch);
    return std::any_of(batch.begin(), batch.end(), [this](int member) {
        const PieceConfig& config = cfg_.getPieceConfig(member);
        const std::vector<int>& neighbours = config.getNeighbours();
        // A locked neighbour counts even when it is not attached. Configured neighbours are valid
        // indices here because Config::checkNeighbours refuses others.
        return config.touchesWall() ||
               std::any_of(neighbours.begin(), neighbours.end(), [this](int n) { return pieces_[n].locked_; });
    });
}

// A deal sets positions and angles but leaves locks and joins alone, so a reset must come before a
// second randomize. If the third deal is the first with nothing attachable, 3 is returned.
unsigned Model::randomize()
{
    ORB_CHECK(!randomized_);
    unsigned deals = 0;
    bool attachable = true;
    while (attachable && deals < maxDeals)
    {
        dealOnce();
        ++deals;
        attachable = countPossibleAttachments() != 0;
    }
    // Still true only when the loop ran out of deals.
    if (attachable)
        ORB_LOG_WARNING("pieces are still attachable after %u deals; the last deal is kept", deals);
    randomized_ = true;
    return deals;
}

void Model::dealOnce()
{
    std::vector<int> order(pieces_.size());
    std::iota(order.begin(), order.end(), 0);
    // The shuffled order decides the layers: for order 2, 0, 1 with a start of 10 and a step of
    // 0.5, piece 2 gets depth 10, piece 0 gets 10.5 and piece 1 gets 11.
    Random15::shuffle(order);

    const Rect& bounds = cfg_.getStartPosBounds();
    const int step = cfg_.getRotationStepDegrees();
    float depth = cfg_.getZStart();
    for (const int index : order)
    {
        const PieceConfig& config = cfg_.getPieceConfig(index);
        const Vector2 size = config.getSize(0);
        // The piece's whole unturned image stays inside the bounds.
        const double left = bounds.left_ + whole(config.getPivot().x);
        // The limits are for the pivot, not the image's corner. Bounds from 0 to 1000, a pivot of
        // 50 and a width of 100 give 50 to 950.
        const double right = bounds.right_ + whole(config.getPivot().x) - whole(size.x);
        const double top = bounds.top_ + whole(config.getPivot().y);
        const double bottom = bounds.bottom_ + whole(config.getPivot().y) - whole(size.y);
        ORB_CHECK_AS(right > left, "bounds.right_ > bounds.left_");
        ORB_CHECK_AS(bottom > top, "bounds.bottom_ > bounds.top_");
        // A draw of -1 gives the bottom limit, 0 the middle, and draws near 1 approach the top. y
        // is drawn before x, so swapping the two lines would change the layout a given seed
        // produces.
        const double y = (top + bottom) / 2 + (top - bottom) / 2 * dealGenerator_.next();
        const double x = (left + right) / 2 + (left - right) / 2 * dealGenerator_.next();

        Piece& piece = pieces_[index];
        piece.position_ = {static_cast<float>(std::round(x)), static_cast<float>(std::round(y)), depth};
        depth += cfg_.getZStep();
        // With a step of 90, a remainder of 7 gives 630 and then 270. The step divides 360, so
        // wrapping keeps the angle a multiple of it.
        piece.angle_ = Random15::next() % dealtTurns * step % 360;
    }
}

bool Model::isSolved() const
{
    const bool walls = cfg_.areWallsEnabled();
    for (std::size_t index = 0; index < pieces_.size(); ++index)
    {
        if (walls && !pieces_[index].locked_)
            return false;
        for (const int neighbour : cfg_.getPieceConfig(index).getNeighbours())
        {
            // A mutual pair is tested once, from its lower index: 1 and 3 are tested at piece 1
            // and passed over at piece 3.
            if (neighbour >= static_cast<int>(index) && !arePiecesAttached(static_cast<int>(index), neighbour))
                return false;
        }
    }
    return true;
}

// Depths stay as they were, and attachments_ is not touched.
void Model::skip()
{
    for (std::size_t index = 0; index < pieces_.size(); ++index)
    {
        const Vector2& place = cfg_.getPieceConfig(index).getPosition();
        Piece& piece = pieces_[index];
        piece.position_.x = place.x;
        piece.position_.y = place.y;
        piece.angle_ = 0;
        piece.locked_ = cfg_.areWallsEnabled();
    }
}
}
