/*
 * Carries a batch with the cursor from the moment it is taken until it is dropped. The constructor
 * reads the piece and cursor from the machine's parameters and measures the batch once; mouse
 * moves then change only the scene objects. A turn goes through the model and enters the same
 * state again, while `EventDrop` stores the final positions and leads to `Init`, which does the
 * snapping and joining.
 */
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_drag_piece.h"

#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"

#include "engine/internals/engine/scene_object2d.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

namespace FsmStates::LocationStates::Puzzles::Jigsaw
{
namespace
{
DragPiece::Parameters requested(const Fini::Fsm& fsm)
{
    const DragPiece::Parameters* parameters = fsm.getParameters<DragPiece::Parameters>();
    ORB_CHECK(parameters);
    return parameters ? *parameters : DragPiece::Parameters();
}
}

DragPiece::DragPiece() : puzzle_(ancestor<Puzzle>())
{
    const Parameters parameters = requested(getFsm());
    // After a turn the remaining delay is handed over here, so turning does not start it again.
    dropDelay_ = parameters.startTime.value_or(puzzle_.config().getDragStartTime());
    pieceIndex_ = parameters.pieceIndex;
    piece_ = puzzle_.getPieceObj(pieceIndex_);
    puzzle_.calcPieceBatchInfo(pieceIndex_, batchSize_, batchOffset_);
    std::vector<int> batch;
    puzzle_.model().getPieceBatch(pieceIndex_, batch);
    const Vector3& at = piece_->getPosition();
    for (const int member : batch)
    {
        if (member == pieceIndex_)
            continue;
        SceneObject2d* object = puzzle_.getPieceObj(member);
        // Distances to the taken piece stay fixed during the drag: a follower at (250, 150) beside
        // a piece at (150, 150) keeps (100, 0).
        followers_.push_back({object, member, {object->getPosition().x - at.x, object->getPosition().y - at.y}});
    }
    puzzle_.bringPieceBatchToFront(pieceIndex_);
    // Keeps the grabbed spot under the cursor. A piece at (150, 150) taken at (170, 140) gives
    // (-20, 10), so a cursor at (270, 240) wants it at (250, 250).
    grabOffset_ = {piece_->getPosition().x - static_cast<float>(parameters.x),
                   piece_->getPosition().y - static_cast<float>(parameters.y), 0.0f};
}

void DragPiece::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<DragPiece, FsmEvents::Update, LocationEvents::MouseEvent, GameEvents::Pause, EventDrop,
                       LocationEvents::UpdateCursor, GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result DragPiece::react(const FsmEvents::Update& event)
{
    if (dropDelay_ > 0.0f)
        dropDelay_ -= event.dt;
    if (dropRequested_)
    {
        dropRequested_ = false;
        postEvent(EventDrop());
    }
    return Fini::Result::unhandled();
}

Fini::Result DragPiece::react(const LocationEvents::MouseEvent& event)
{
    switch (event.kind)
    {
    case FsmEvents::MouseEvent::Move:
        move(event.x, event.y);
        break;
    case FsmEvents::MouseEvent::RightRelease:
        return turn(event.x, event.y);
    case FsmEvents::MouseEvent::LeftRelease:
        // A release before the delay has run out is consumed without dropping, so a short click
        // leaves the batch in hand until a later release.
        if (dropDelay_ <= 0.0f)
        {
            puzzle_.playSound(puzzle_.config().getDropSound());
            postEvent(EventDrop());
        }
        break;
    default:
        break;
    }
    return Fini::Result::handled();
}

void DragPiece::move(int x, int y)
{
    const Vector3 wanted(static_cast<float>(x) + grabOffset_.x, static_cast<float>(y) + grabOffset_.y, grabOffset_.z);
    const Vector3 clamped = puzzle_.clampPieceBatchPosition(batchOffset_, wanted, batchSize_);
    // The batch keeps the depth it was raised to; the z of the clamped position is not used.
    const float depth = piece_->getPosition().z;
    piece_->setPosition({clamped.x, clamped.y, depth});
    piece_->refresh();
    for (const Follower& follower : followers_)
    {
        follower.object->setPosition({clamped.x + follower.offset.x, clamped.y + follower.offset.y, depth});
        follower.object->refresh();
    }
}

Fini::Result DragPiece::turn(int x, int y)
{
    puzzle_.playSound(puzzle_.config().getRotateSound());
    // Dragging has moved only the objects, so the model must catch up before it is turned.
    // Entering the state anew then rebuilds the box, follower offsets and grab offset, which the
    // turn made stale.
    puzzle_.updateModelFromScene();
    puzzle_.rotatePieceBatch(pieceIndex_, Vector3(static_cast<float>(x), static_cast<float>(y), 0.0f));
    puzzle_.updateSceneFromModel();
    getFsm().setParameters(Parameters{pieceIndex_, x, y, dropDelay_});
    return transit(&getStateDescriptor());
}

Fini::Result DragPiece::react(const GameEvents::Pause&)
{
    // Only noted here; the next update posts the drop, regardless of the delay.
    dropRequested_ = true;
    return Fini::Result::unhandled();
}

Fini::Result DragPiece::react(const EventDrop&)
{
    // Depths are normalized first so that the model stores the final layers and not the raised
    // values.
    puzzle_.normalizePieceDepths();
    puzzle_.updateModelFromScene();
    return transit(&Init::getStateDescriptor());
}

Fini::Result DragPiece::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}
}
