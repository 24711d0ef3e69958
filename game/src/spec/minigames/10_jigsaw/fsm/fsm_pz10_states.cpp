/*
 * Drives the jigsaw between moves. `Init` settles the board on entry: it pulls batches into the
 * move area, locks or joins what fits, and brings the scene up to date. `Idle` waits for the
 * mouse; a left press hands the piece to `DragPiece`, and a right release turns it on the spot.
 * Both ways lead back to `Init`, so each move is settled by the same steps.
 */
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_states.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_drag_piece.h"
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <vector>

namespace FsmStates::LocationStates::Puzzles::Jigsaw
{
namespace
{
using Gamecore::Puzzles::Jigsaw::Config;

const CrcString lockedPieceReactive = reactiveId("jigsaw", "locked_piece");
const CrcString wrongPictureReactive = reactiveId("jigsaw", "wrong_picture");

// An empty name stays empty instead of turning into the bare folder path.
std::string winSoundPath(const Puzzle& puzzle)
{
    const std::string& name = puzzle.config().getWinSound();
    return name.empty() ? name : "/sound/sfx/minigames/" + std::string(Config::folderName) + "/" + name;
}
}

Init::Init()
    : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor()),
      puzzle_(ancestor<Puzzle>())
{
    // The boxes are measured on the scene objects, so these need the model's positions first. The
    // second update further down shows shifts and joins that so far exist only in the model.
    puzzle_.updateSceneFromModel();
    fitBatchesIntoBounds();
    attachReadyPieces();
    puzzle_.updateSceneFromModel();
    // A drawing that covers the sheet but does not join up says so.
    if (!puzzle_.model().isSolved() && puzzle_.coversEveryCell())
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(wrongPictureReactive));
}

// Shifts each batch as a whole, which keeps its pieces aligned. If its box starts 30 left of the
// area, all members move 30 to the right; `handled` prevents the same batch from being treated
// again through another member.
void Init::fitBatchesIntoBounds()
{
    auto& model = puzzle_.model();
    const int count = static_cast<int>(puzzle_.getNumPieceObjs());
    std::vector<bool> handled(count, false);
    for (int index = 0; index < count; ++index)
    {
        if (handled[index])
            continue;
        std::vector<int> batch;
        model.getPieceBatch(index, batch);
        Vector2 size;
        Vector2 offset;
        puzzle_.calcPieceBatchInfo(index, size, offset);
        const Vector3 wanted = model.getPiecePosition(index);
        const Vector3 shift = puzzle_.clampPieceBatchPosition(offset, wanted, size) - wanted;
        for (const int member : batch)
        {
            model.setPiecePosition(member, model.getPiecePosition(member) + shift);
            handled[member] = true;
        }
    }
}

void Init::attachReadyPieces()
{
    auto& model = puzzle_.model();
    const int count = static_cast<int>(puzzle_.getNumPieceObjs());
    for (int index = 0; index < count; ++index)
    {
        // The lock is tested afresh for each piece, because attaching one piece locks others of
        // its batch too.
        if (!model.isPieceLocked(index) && model.isPieceAttachableToWall(index))
            puzzle_.attachPieceToWall(index);
    }
    for (int piece = 0; piece < count; ++piece)
    {
        for (const int neighbour : puzzle_.config().getPieceConfig(piece).getNeighbours())
        {
            // When two pieces list each other, the index comparison takes the pair once: 3 and 4
            // are joined from 3 and passed over from 4. An earlier join may already have connected
            // them, hence the test for attachment.
            if (neighbour >= piece && !model.arePiecesAttached(piece, neighbour) &&
                model.arePiecesAttachable(piece, neighbour))
                puzzle_.attachPieceToPiece(neighbour, piece);
        }
    }
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

Idle::Idle() : puzzle_(ancestor<Puzzle>()) {}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, LocationEvents::MouseEvent, LocationEvents::UpdateCursor>(desc);
}

// Only the nearest piece counts: a locked one in front is not looked through to a free one behind
// it.
std::optional<int> Idle::freePieceAt(int x, int y) const
{
    const std::optional<int> piece = puzzle_.findPieceByPos(x, y);
    if (!piece || puzzle_.model().isPieceLocked(*piece))
        return std::nullopt;
    return piece;
}

std::optional<int> Idle::takeablePieceAt(int x, int y)
{
    const std::optional<int> piece = freePieceAt(x, y);
    // The second search tells a locked piece from an empty spot, and only the former gets the
    // tooltip. The cursor query uses `freePieceAt` directly, so hovering shows none.
    if (!piece && puzzle_.findPieceByPos(x, y))
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(lockedPieceReactive));
    return piece;
}

Fini::Result Idle::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftPress)
        return take(event.x, event.y);
    if (event.kind == FsmEvents::MouseEvent::RightRelease)
        return turn(event.x, event.y);
    return Fini::Result::unhandled();
}

Fini::Result Idle::take(int x, int y)
{
    const std::optional<int> piece = takeablePieceAt(x, y);
    if (!piece)
        return Fini::Result::unhandled();
    puzzle_.playSound(puzzle_.config().getTakeSound());
    // The batch is remembered beyond the drag, since `Init` uses it after the drop to decide which
    // piece gives way and which ones to lock.
    puzzle_.lastMovedPieceBatch().clear();
    puzzle_.model().getPieceBatch(*piece, puzzle_.lastMovedPieceBatch());
    getFsm().setParameters(DragPiece::Parameters{*piece, x, y, std::nullopt});
    return transit(&DragPiece::getStateDescriptor());
}

Fini::Result Idle::turn(int x, int y)
{
    const std::optional<int> piece = takeablePieceAt(x, y);
    if (!piece)
        return Fini::Result::unhandled();
    puzzle_.playSound(puzzle_.config().getRotateSound());
    // The raise happens in the scene and is stored before the model is turned. The turned model
    // then goes back to the scene, where the depths are normalized and stored once more; skipping
    // a copy would lose either the raise or the turn.
    puzzle_.bringPieceBatchToFront(*piece);
    puzzle_.updateModelFromScene();
    // A square piece turns about its own middle, so that lying in a cell it
    // stays there; a drawing per angle keeps the point under the cursor.
    const Vector3 cursor(static_cast<float>(x), static_cast<float>(y), 0.0f);
    puzzle_.rotatePieceBatch(*piece,
                             puzzle_.config().hasExtraTextures() ? cursor : puzzle_.model().getPiecePosition(*piece));
    puzzle_.updateSceneFromModel();
    puzzle_.normalizePieceDepths();
    puzzle_.updateModelFromScene();
    return transit(&Init::getStateDescriptor());
}

Fini::Result Idle::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = freePieceAt(event.x, event.y) ? interactCursor() : idleCursor();
    return Fini::Result::handled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), winSoundPath(ancestor<Puzzle>())) {}
}
