/*
 * Checks the rules of play of the jigsaw: when pieces fit each other or the frame, how joined
 * pieces move as a batch, what counts as solved, how the pieces are dealt and what is saved. Most
 * tests lay the pieces out with assemble(), disturb one or two of them and then ask the model.
 * attachPieces() needs a pair that fits at that moment, so joins are made before pieces are moved
 * apart. The dealing tests steer Random15 by a source or a seed, and the saving tests compare the
 * model with a record written by hand.
 */
#include "game/src/spec/minigames/10_jigsaw/gamecore/tests/jigsaw_fixture.h"

#include "engine/internals/math/random15.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Named, so that a unity build does not mix these names with another
// test file's.
namespace JigsawModelTests
{
namespace
{
using Gamecore::Puzzles::Jigsaw::Model;
using JigsawTest::Layout;
using SerializeTest::ArchiveForm;
using SerializeTest::FunctionSerializable;
using SerializeTest::StoredArchive;
using Batch = std::vector<int>;
using Strings = std::vector<std::string>;

// The solved places of the default 2 by 2 layout.
const Vector3 places[] = {{200, 200, 0}, {300, 200, 0}, {200, 300, 0}, {300, 300, 0}};

class JigsawModelTest : public JigsawTest::JigsawFixture
{
protected:
    // One test installs its own source of random numbers. Random15 is shared by the whole program,
    // so that source would otherwise go on feeding the tests that come after.
    ~JigsawModelTest() override { Random15::setSource({}); }

    // Every piece at its solved place turned by angle about piece 0, moved
    // by offset, at depth z.
    static void assemble(Model& model, int angle, const Vector3& offset = {}, float z = 0.5f)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Piece 0 is the centre of the turn, so its own offset is zero and it moves by offset
            // alone. With an offset of (5, -5) it lies at (205, 195) at any angle. The z of offset
            // is not used; the depth comes from the last parameter. Attachments and locks are left
            // as they are.
            const Vector3 turned = Model::rotateOffset(places[i] - places[0], angle);
            model.setPiecePosition(i, {places[0].x + turned.x + offset.x, places[0].y + turned.y + offset.y, z});
            model.setPieceRotationAngle(i, angle);
        }
    }

    static Batch batchOf(const Model& model, int index)
    {
        // The model fills a list passed in by the caller; this returns it by value, so it can
        // stand directly in a comparison.
        Batch batch;
        model.getPieceBatch(index, batch);
        return batch;
    }
};

TEST_F(JigsawModelTest, NeighboursAttachWithinTheThresholdOnBothAxes)
{
    const auto model = makeJigsaw();
    const struct
    {
        float dx;
        float dy;
        bool attachable;
    } cases[] = {{0, 0, true}, {5, 5, true}, {-5, 5, true}, {5.5f, 0, false}, {0, -5.5f, false}, {-6, 6, false}};
    // The threshold is 5 and the limit itself still fits. Each axis is measured on its own: (5, 5)
    // is about 7.1 away in a straight line and yet attachable, while 5.5 on one axis is too far.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        assemble(*model, 0);
        // Piece 1 lies at depth 0.1 and piece 0 at 0.5, so the cases that fit also show that depth
        // plays no part.
        model->setPiecePosition(1, {places[1].x + c.dx, places[1].y + c.dy, 0.1f});
        EXPECT_EQ(model->arePiecesAttachable(0, 1), c.attachable);
        EXPECT_EQ(model->arePiecesAttachable(1, 0), c.attachable);
    }
    // Diagonal pieces are no neighbours, wherever they lie.
    assemble(*model, 0);
    // Pieces 0 and 3 lie exactly where they belong here, so their distance cannot be the reason
    // for the refusal.
    EXPECT_FALSE(model->arePiecesAttachable(0, 3));
    EXPECT_EQ(log_.errors(), Strings{});
}

TEST_F(JigsawModelTest, TurnedNeighboursAttachAtTheirTurnedOffset)
{
    for (const std::string extraTextures : {"0", "1"})
    {
        SCOPED_TRACE(extraTextures);
        Layout layout;
        layout.extraTextures = extraTextures;
        const auto model = makeJigsaw(layout);
        // Both pieces are turned by 90 and their offset is turned with them. The whole picture is
        // also moved by (100, 50), which must not matter, since the offset between the two is what
        // counts.
        assemble(*model, 90, {100, 50, 0});
        // With a drawing per angle the pieces only fit unturned.
        EXPECT_EQ(model->arePiecesAttachable(0, 1), extraTextures == "0");
        EXPECT_EQ(model->arePiecesAttachable(2, 0), extraTextures == "0");
        // Piece 1 stays where it fitted, but its angle now differs from piece 0's 90. Two pieces
        // must share an angle to fit.
        model->setPieceRotationAngle(1, 180);
        EXPECT_FALSE(model->arePiecesAttachable(0, 1));
        // The unturned offset does not fit a turned pair.
        assemble(*model, 0);
        // Now the angles agree, but the places are those of the unturned picture: piece 1 lies
        // where it belongs at 0 degrees and not at 90.
        model->setPieceRotationAngle(0, 90);
        model->setPieceRotationAngle(1, 90);
        EXPECT_FALSE(model->arePiecesAttachable(0, 1));
        EXPECT_EQ(log_.errors(), Strings{});
    }
}

TEST_F(JigsawModelTest, AFramePieceAttachesToTheWallUnturnedNearItsPlace)
{
    Layout layout;
    // Takes the frame mark from piece 3, which makes it an inner piece in the same spot.
    layout.pieces[3].neighbours = "1,2";
    const auto model = makeJigsaw(layout);
    // Every piece is off by exactly the threshold on both axes, the furthest that still counts as
    // near its place.
    assemble(*model, 0, {5, -5, 0});
    EXPECT_TRUE(model->isPieceAttachableToWall(0));
    EXPECT_FALSE(model->isPieceAttachableToWall(3)) << "not at the frame";
    // Still within the threshold, but the frame takes a piece at angle 0 alone, unlike a
    // neighbour, which accepts a shared turn.
    model->setPieceRotationAngle(0, 90);
    EXPECT_FALSE(model->isPieceAttachableToWall(0));
    assemble(*model, 0, {5.5f, 0, 0});
    EXPECT_FALSE(model->isPieceAttachableToWall(1));
    // Being locked already does not matter.
    assemble(*model, 0);
    model->lockPiece(2);
    EXPECT_TRUE(model->isPieceAttachableToWall(2));
}

TEST_F(JigsawModelTest, AnAttachablePairCountsOnceFromEachSide)
{
    const auto model = makeJigsaw();
    // Puts piece 0 at (700, 500) and piece 1 at (800, 500), far from their solved places, so the
    // frame adds nothing to the count.
    assemble(*model, 0, {500, 300, 0});
    // Only 0 and 1 keep their offset; nothing is near the frame.
    model->setPiecePosition(2, {100, 650, 0});
    model->setPiecePosition(3, {900, 100, 0});
    EXPECT_EQ(model->countPossibleAttachments(), 2u);
    // Piece 1 stays at (800, 500), so the pair no longer fits and its two counts are lost. Piece 0
    // is now attachable to the frame, and that counts once.
    model->setPiecePosition(0, places[0]);
    EXPECT_EQ(model->countPossibleAttachments(), 1u) << "0 at its frame place, away from 1";
}

TEST_F(JigsawModelTest, ABatchStartsWithItsPieceAndWalksTheAttachedNeighbours)
{
    Layout chain;
    chain.pieces = {{"1", 200, 200}, {"0,2", 300, 200}, {"1", 400, 200}};
    const auto row = makeJigsaw(chain);
    // Brings the pieces to their solved places, where each pair of neighbours can be joined.
    row->skip();
    row->attachPieces(1, 2);
    row->attachPieces(0, 1);
    EXPECT_EQ(batchOf(*row, 2), (Batch{2, 1, 0}));
    // Piece 0 comes before 2 although 1 and 2 were joined first: the walk follows the piece's
    // neighbours and not the order of joining.
    EXPECT_EQ(batchOf(*row, 1), (Batch{1, 0, 2}));

    const auto square = makeJigsaw();
    square->skip();
    square->attachPieces(0, 1);
    square->attachPieces(2, 0);
    EXPECT_TRUE(square->arePiecesAttached(1, 0));
    EXPECT_FALSE(square->arePiecesAttached(1, 3));
    // Piece 2 is no neighbour of 1 and is reached through 0. Piece 3 is a neighbour of both 1 and
    // 2 but not attached, so it is left out even though it lies in place.
    EXPECT_EQ(batchOf(*square, 1), (Batch{1, 0, 2}));
    EXPECT_EQ(batchOf(*square, 2), (Batch{2, 0, 1}));
    EXPECT_EQ(batchOf(*square, 3), (Batch{3}));
    // Attaching a pair again, or a pair out of reach, is reported.
    square->attachPieces(1, 0);
    EXPECT_TRUE(log_.hasFailedCheck("!arePiecesAttached(firstPieceIndex, secondPieceIndex)"));
    // Piece 3 would fit piece 1 at (300, 300). At (900, 900) the pair is neighbours by the
    // configuration but out of reach.
    square->setPiecePosition(3, {900, 900, 0});
    square->attachPieces(3, 1);
    EXPECT_TRUE(log_.hasFailedCheck("arePiecesAttachable(firstPieceIndex, secondPieceIndex)"));
}

TEST_F(JigsawModelTest, SnappingMovesTheMovableBatchOntoTheFixedPiecesLayer)
{
    for (const int angle : {0, 90})
    {
        SCOPED_TRACE(angle);
        const auto model = makeJigsaw();
        assemble(*model, angle);
        // Both pairs are joined while they still lie exactly in place. The changes below would not
        // undo a join, so the pairs stay batches.
        model->attachPieces(0, 1);
        model->attachPieces(2, 3);
        // The lower pair lies a little off and on another layer.
        for (const int i : {2, 3})
        {
            const Vector3 at = model->getPiecePosition(i);
            // Off by (-3, 4), which is within the threshold of 5 on each axis. Both pieces of the
            // lower pair move alike, so their offset to each other stays right.
            model->setPiecePosition(i, {at.x - 3, at.y + 4, 0.3f});
        }
        model->setPiecePosition(1, model->getPiecePosition(1) + Vector3(0, 0, 0.2f));
        // Piece 2 is the one to move and piece 0 the one that stays. Piece 1, attached to 0, is
        // raised to depth 0.7 first to show that the fixed side is levelled too.
        model->snapPieceToPiece(2, 0);

        // Where piece 2 belongs: 100 below piece 0 in the unturned picture, turned by the common
        // angle. Piece 3 must have come along and be 100 beside it, turned likewise.
        const Vector3 below = model->getPiecePosition(0) + Model::rotateOffset({0, 100, 0}, angle);
        EXPECT_NEAR(model->getPiecePosition(2).x, below.x, 1e-3f);
        EXPECT_NEAR(model->getPiecePosition(2).y, below.y, 1e-3f);
        const Vector3 beside = model->getPiecePosition(2) + Model::rotateOffset({100, 0, 0}, angle);
        EXPECT_NEAR(model->getPiecePosition(3).x, beside.x, 1e-3f);
        EXPECT_NEAR(model->getPiecePosition(3).y, beside.y, 1e-3f);
        // All four end at the depth of piece 0: the lower pair comes from 0.3 and piece 1 from
        // 0.7.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(model->getPiecePosition(i).z, 0.5f) << i;
        EXPECT_EQ(log_.errors(), Strings{});
    }
}

TEST_F(JigsawModelTest, SnappingToTheWallMovesTheBatchToThePiecesPlace)
{
    const auto model = makeJigsaw();
    // Piece 0 lies at (204, 198) and piece 1 at (304, 198), both short of their places by the same
    // (-4, 2).
    assemble(*model, 0, {4, -2, 0});
    model->attachPieces(0, 1);
    model->setPiecePosition(1, model->getPiecePosition(1) + Vector3(0, 0, 0.25f));
    // Piece 1 is moved onto its place and piece 0 goes with it by the same (-4, 2). Piece 2
    // belongs to no batch with them and stays at (204, 298). Unlike a snap to a piece, this one
    // leaves each depth alone: 0.5 and 0.75.
    model->snapPieceToWall(1);
    EXPECT_EQ(model->getPiecePosition(0), (Vector3{200, 200, 0.5f}));
    EXPECT_EQ(model->getPiecePosition(1), (Vector3{300, 200, 0.75f}));
    EXPECT_EQ(model->getPiecePosition(2), (Vector3{204, 298, 0.5f}));

    // Piece 2 is locked and turned, which breaks two preconditions of the same call, and both must
    // be reported. The next call adds that a locked piece cannot be the movable one and that 90
    // does not match the other's angle of 0.
    model->lockPiece(2);
    model->setPieceRotationAngle(2, 90);
    model->snapPieceToWall(2);
    EXPECT_TRUE(log_.hasFailedCheck("!isPieceLocked(pieceIndex)"));
    EXPECT_TRUE(log_.hasFailedCheck("getPieceRotationAngle(pieceIndex) == 0"));
    model->snapPieceToPiece(2, 0);
    EXPECT_TRUE(log_.hasFailedCheck("!isPieceLocked(movablePieceIndex)"));
    EXPECT_TRUE(
        log_.hasFailedCheck("getPieceRotationAngle(movablePieceIndex) == getPieceRotationAngle(fixedPieceIndex)"));
}

TEST_F(JigsawModelTest, APieceCanBeLockedThroughTheFrameOrALockedNeighbour)
{
    Layout inner;
    for (auto& piece : inner.pieces)
        piece.neighbours.resize(3); // "1,2,w" -> "1,2"
    const auto model = makeJigsaw(inner);
    assemble(*model, 0);
    // No piece is at the frame and none is locked yet, so there is nothing the batch of piece 1
    // could be held by.
    EXPECT_FALSE(model->canPieceBeLocked(1));
    model->lockPiece(0);
    EXPECT_TRUE(model->canPieceBeLocked(1)) << "a locked neighbour, not attached";
    // Piece 3 has 1 and 2 as neighbours, and neither is locked. The lock of piece 0 does not reach
    // it yet.
    EXPECT_FALSE(model->canPieceBeLocked(3));
    // Now the batch of piece 3 holds piece 1, and piece 1 has the locked piece 0 as its neighbour.
    model->attachPieces(1, 3);
    EXPECT_TRUE(model->canPieceBeLocked(3)) << "through its batch";
    // Asking about a piece that is locked already breaks the method's precondition; the result is
    // of no interest here, just the report.
    model->canPieceBeLocked(0);
    EXPECT_TRUE(log_.hasFailedCheck("!isPieceLocked(index)"));

    Layout oneFramePiece = inner;
    oneFramePiece.pieces[2].neighbours = "0,3,w";
    const auto framed = makeJigsaw(oneFramePiece);
    // The picture lies 300 off its solved place on both axes. The answer below is still yes, so
    // the question is what the batch consists of and not whether it is near the frame now.
    assemble(*framed, 0, {300, 300, 0});
    EXPECT_FALSE(framed->canPieceBeLocked(3));
    framed->attachPieces(3, 2);
    EXPECT_TRUE(framed->canPieceBeLocked(3)) << "its batch holds a frame piece, though nothing is locked";
}

TEST_F(JigsawModelTest, SolvedWhenEveryPairIsAttachedAndWithWallsEveryPieceLocked)
{
    const auto model = makeJigsaw();
    EXPECT_FALSE(model->isSolved());
    // Puts every piece at its solved place, unturned, and locks it, which meets the frame's half
    // of being solved. The joins are the other half.
    model->skip();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(model->isPieceLocked(i));
        EXPECT_EQ(model->getPieceRotationAngle(i), 0);
        EXPECT_EQ(model->getPiecePosition(i), places[i]);
    }
    EXPECT_FALSE(model->isSolved()) << "skipping leaves the joins to be made";
    model->attachPieces(0, 1);
    model->attachPieces(0, 2);
    model->attachPieces(1, 3);
    // Three joins already hold all four pieces in one batch, but the pair 2 and 3 is still open.
    // Each pair of neighbours has to be joined, not just each piece to some other.
    EXPECT_FALSE(model->isSolved());
    model->attachPieces(2, 3);
    EXPECT_TRUE(model->isSolved());
    // Takes back the locks as well as the joins, so a game played again begins open.
    model->reset();
    EXPECT_FALSE(model->isSolved());
    EXPECT_FALSE(model->isPieceLocked(0));
}

TEST_F(JigsawModelTest, WithoutWallsOnlyTheJoinsCountAndNothingLocks)
{
    Layout layout;
    layout.walls = "0";
    for (auto& piece : layout.pieces)
        piece.neighbours.resize(3);
    const auto model = makeJigsaw(layout);
    // Turned a quarter and far from the solved places. Without walls there is no frame to measure
    // against, and the pieces need to fit each other alone.
    assemble(*model, 90, {400, 100, 0});
    model->attachPieces(0, 1);
    model->attachPieces(0, 2);
    model->attachPieces(3, 1);
    model->attachPieces(3, 2);
    EXPECT_TRUE(model->isSolved()) << "assembled, though turned";
    // With walls the same call would lock the pieces; here they stay unlocked.
    model->skip();
    EXPECT_FALSE(model->isPieceLocked(0));
    // The check is logged but does not stop the call, and the piece is locked afterwards.
    model->lockPiece(0);
    EXPECT_TRUE(log_.hasFailedCheck("cfg_.areWallsEnabled()"));
    EXPECT_TRUE(model->isPieceLocked(0));
}

// Draws 0 until the given count of Random15 draws has been made, then 1.
std::function<int()> zerosThenOnes(int zeros)
{
    // The counter belongs to the returned function and lives as long as it does. With 8, draws one
    // to eight give 0 and the ninth and later ones give 1.
    return [zeros, made = 0]() mutable { return made++ < zeros ? 0 : 1; };
}

TEST_F(JigsawModelTest, TheDealIsRepeatedUntilNothingIsAttachable)
{
    // Every piece is dealt onto piece 0's place (the start area is one
    // pixel wider and higher than a piece), so piece 0 is attachable to the
    // frame whenever it is dealt unturned.
    Layout layout;
    // An image 100 wide in an area 101 wide leaves its pivot the range from 200 to 201, and the
    // same downwards. No two pieces can be 100 apart, so a join between neighbours is ruled out
    // and the frame is the sole risk.
    layout.startBounds = "left='150' top='150' right='251' bottom='251'";
    const auto model = makeJigsaw(layout);
    // The first deal: three draws shuffle, one seeds the placing, four turn
    // the pieces, all by nothing; the second turns them all a quarter.
    Random15::setSource(zerosThenOnes(8));
    // In the first deal piece 0 lies unturned within a pixel of its place, well inside the
    // threshold of 5, so the deal is thrown away. In the second all are turned by 90 and the frame
    // takes none of them. The result counts both deals.
    EXPECT_EQ(model->randomize(), 2u);
    EXPECT_TRUE(model->isRandomized());
    EXPECT_EQ(model->countPossibleAttachments(), 0u);
    float depths = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(model->getPieceRotationAngle(i), 90);
        EXPECT_GE(model->getPiecePosition(i).x, 200.0f);
        EXPECT_LE(model->getPiecePosition(i).x, 201.0f);
        // The shuffle decides which piece gets which layer, so the depths are checked by their sum
        // and not piece by piece.
        depths += model->getPiecePosition(i).z;
    }
    // One layer each, from 0.9 toward the viewer.
    EXPECT_NEAR(depths, 0.9f + 0.89f + 0.88f + 0.87f, 1e-5f);
    EXPECT_EQ(log_.errors(), Strings{});
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Warning), Strings{});

    // A game is dealt once. A second call without a reset in between is a failed check.
    model->randomize();
    EXPECT_TRUE(log_.hasFailedCheck("!randomized_"));
}

TEST_F(JigsawModelTest, ADealThatCannotAvoidAJoinStopsAtItsCap)
{
    Layout layout;
    layout.startBounds = "left='150' top='150' right='251' bottom='251'";
    // A step of 360 leaves 0 as the one possible angle. Every deal then puts piece 0 unturned
    // within a pixel of its place, so no deal can avoid the frame and the loop runs to its limit.
    layout.step = "360";
    const auto model = makeJigsaw(layout);
    EXPECT_EQ(model->randomize(), Model::maxDeals);
    // The last deal stands although pieces are attachable: the game can be played, and the log
    // carries a warning instead of an error.
    EXPECT_TRUE(model->isRandomized());
    EXPECT_NE(model->countPossibleAttachments(), 0u);
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Warning),
              Strings{"pieces are still attachable after 100 deals; the last deal is kept"});
}

TEST_F(JigsawModelTest, DealtPiecesLieInsideTheStartAreaAtAnglesOfTheStep)
{
    Layout layout;
    layout.startBounds = "left='100' top='120' right='500' bottom='400'";
    // A wide threshold makes chance fits more likely, so the rule that nothing is attachable after
    // a deal is put to a harder test over the 40 seeds.
    layout.threshold = "40";
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        // Ties the deal to the loop's number, so a failure can be repeated from the seed shown in
        // the trace.
        Random15::seed(seed);
        const auto model = makeJigsaw(layout);
        model->randomize();
        EXPECT_EQ(model->countPossibleAttachments(), 0u);
        for (int i = 0; i < 4; ++i)
        {
            // The pivot sits in the middle of a 100 by 100 image.
            const Vector3& at = model->getPiecePosition(i);
            // The whole image has to stay inside, so the pivot keeps half an image from each side:
            // 100 + 50 and 500 - 50 across, 120 + 50 and 400 - 50 down.
            EXPECT_GE(at.x, 150.0f);
            EXPECT_LE(at.x, 450.0f);
            EXPECT_GE(at.y, 170.0f);
            EXPECT_LE(at.y, 350.0f);
            // Pieces are dealt onto whole pixels.
            EXPECT_EQ(at.x, std::round(at.x));
            EXPECT_EQ(model->getPieceRotationAngle(i) % 90, 0);
        }
    }
}

TEST_F(JigsawModelTest, EachGameDrawsItsOwnDeal)
{
    // Placing draws that went on from the first game's would deal the second
    // elsewhere.
    Random15::seed(7);
    const auto first = makeJigsaw();
    first->randomize();
    // The same seed again must give the same deal, although a game was dealt in between. Any state
    // of the placing kept from one model to the next would break the equality.
    Random15::seed(7);
    const auto second = makeJigsaw();
    second->randomize();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(second->getPiecePosition(i), first->getPiecePosition(i)) << i;
}

// The saved form written field by field: the base's fields, then whether the
// deal was made, the pieces and the attachment lists.
FunctionSerializable handWrittenRecord(std::vector<Model::Piece> pieces,
                                       std::vector<std::vector<std::uint32_t>> attachments)
{
    // The lambda works on its own copies and is mutable because the archive takes its values by
    // reference. The order of the lines is the format: an archive reads the values back in the
    // order they were written.
    return FunctionSerializable([pieces, attachments](SerializeArchive& arc) mutable {
        bool finished = false;
        std::uint32_t reserved = 0;
        float skipProgress = 0.5f;
        // Within the test configuration's idle time of 1 s, from which it counts down.
        float idleTime = 0.75f;
        bool randomized = true;
        arc % finished % reserved % skipProgress % idleTime % randomized;
        serializePlainContainer(arc, pieces);
        // The number of lists is written first, then each list with its own content, so lists of
        // different lengths and empty ones can be told apart.
        serializeNested(arc, attachments, [](SerializeArchive& a, std::vector<std::vector<std::uint32_t>>& lists) {
            SerializeContainers::saveCount(a, lists.size());
            for (auto& list : lists)
                serializePlainContainer(a, list);
        });
    });
}

Model::Piece piece(float x, float y, float z, int angle, bool locked)
{
    Model::Piece made;
    made.position_ = {x, y, z};
    made.angle_ = angle;
    made.locked_ = locked;
    return made;
}

TEST_F(JigsawModelTest, TheRecordRoundTripsInBothArchiveForms)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeJigsaw();
        saved->randomize();
        // Comes after the deal, so the record holds a game marked as dealt with places the test
        // knows. The turn of 180 keeps the neighbours fitting for the joins below.
        assemble(*saved, 180, {10, 20, 0}, 0.25f);
        // These fractions are exact in a float, and negative and broken values go through the XML
        // text too, so the comparison after loading can be an exact one.
        saved->setPiecePosition(3, {1.5f, -2.25f, 0.125f});
        saved->attachPieces(0, 1);
        saved->attachPieces(2, 0);
        saved->lockPiece(1);
        StoredArchive stored(form);
        stored.save(*saved);

        // Loaded into a second model that was never dealt, so whatever matches has come from the
        // record.
        const auto loaded = makeJigsaw();
        stored.load(*loaded);
        EXPECT_TRUE(loaded->fitsConfig());
        EXPECT_TRUE(loaded->isRandomized());
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(loaded->getPiecePosition(i), saved->getPiecePosition(i)) << i;
            EXPECT_EQ(loaded->getPieceRotationAngle(i), 180) << i;
            EXPECT_EQ(loaded->isPieceLocked(i), i == 1) << i;
        }
        EXPECT_EQ(batchOf(*loaded, 1), (Batch{1, 0, 2}));
        EXPECT_FALSE(loaded->arePiecesAttached(3, 1));
    }
}

TEST_F(JigsawModelTest, TheSavedFormFollowsTheBaseFields)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // List i names pieces after i that are attached to piece i, so four pieces need three
        // lists and the last needs none. The first list, 3 and 1, need not be sorted.
        auto record = handWrittenRecord({piece(1, 2, 0.5f, 90, false), piece(3, 4, 0.25f, 0, true),
                                         piece(5, 6, 0.75f, 270, false), piece(7, 8, 1, 180, false)},
                                        {{3, 1}, {}, {3}});
        StoredArchive stored(form);
        stored.save(record);
        const auto model = makeJigsaw();
        stored.load(*model);
        EXPECT_FLOAT_EQ(model->getSkipProgress(), 0.5f);
        EXPECT_FLOAT_EQ(model->getAfterSolvedIdleTime(), 0.75f);
        EXPECT_TRUE(model->isRandomized());
        EXPECT_EQ(model->getPiecePosition(2), (Vector3{5, 6, 0.75f}));
        EXPECT_EQ(model->getPieceRotationAngle(2), 270);
        EXPECT_TRUE(model->isPieceLocked(1));
        // Pieces 0 and 3 are diagonal and no neighbours in this layout, and the places are far
        // from fitting. The record is still accepted below: the fit is judged by counts, angles,
        // numbers and indices.
        EXPECT_TRUE(model->arePiecesAttached(0, 3));
        // The join is stored once, in the list of piece 2, and has to be found with the higher
        // index first as well.
        EXPECT_TRUE(model->arePiecesAttached(3, 2));
        EXPECT_FALSE(model->arePiecesAttached(1, 3));
        EXPECT_TRUE(model->fitsConfig());
    }
}

TEST_F(JigsawModelTest, ARecordThatDoesNotFitTheConfigurationIsReset)
{
    // A record that fits, apart from what each case spoils. Four pieces on one spot are no
    // obstacle to that.
    const std::vector<Model::Piece> four(4, piece(200, 200, 0.5f, 0, false));
    std::vector<Model::Piece> turnedOddly = four;
    turnedOddly[2].angle_ = 45;
    std::vector<Model::Piece> turnedTooFar = four;
    // 360 is a multiple of the step, but angles run from 0 to below 360, so it has no version to
    // be drawn with.
    turnedTooFar[0].angle_ = 360;
    std::vector<Model::Piece> nowhere = four;
    nowhere[1].position_.x = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        std::vector<Model::Piece> pieces;
        // The records with three and five pieces bring two and four lists, the right number for
        // their own pieces, so the number of pieces is what fails there. Elsewhere three lists are
        // right, and an entry must be above its list's index and below 4.
        std::vector<std::vector<std::uint32_t>> attachments;
    } cases[] = {
        {"three pieces", {four.begin(), four.begin() + 3}, {{}, {}}},
        {"five pieces", std::vector<Model::Piece>(5, four[0]), {{}, {}, {}, {}}},
        {"too few attachment lists", four, {{}, {}}},
        {"an angle off the step", turnedOddly, {{}, {}, {}}},
        {"an angle of a full turn", turnedTooFar, {{}, {}, {}}},
        {"a position that is no number", nowhere, {{}, {}, {}}},
        {"an attachment beyond the pieces", four, {{1}, {4}, {}}},
        {"an attachment to an earlier piece", four, {{}, {}, {1}}},
        {"an attachment to itself", four, {{}, {1}, {}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto record = handWrittenRecord(c.pieces, c.attachments);
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(record);
        const auto model = makeJigsaw();
        // Leaves the warning of the load as the one to compare, without anything logged while the
        // model was built.
        log_.clear();
        stored.load(*model);
        EXPECT_EQ(log_.messagesAtLevel(LogLevel::Warning),
                  Strings{"Gamecore::Puzzles::Jigsaw::Model does not fit its configuration: reset"});
        EXPECT_FALSE(model->isRandomized());
        // The reset goes back to the configuration's four pieces, whatever number the record had.
        // They lie at the origin with no joins, and since the deal is undone too, the game can be
        // dealt anew.
        EXPECT_EQ(model->getNumPieces(), 4u);
        EXPECT_EQ(model->getPiecePosition(1), Vector3());
        EXPECT_FALSE(model->arePiecesAttached(0, 1));
    }
}
}
}
