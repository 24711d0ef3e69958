#include "game/src/spec/minigames/12_crypto_book/fsm/fsm_pz12.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/spec/minigames/12_crypto_book/fsm/stencil_clip.h"
#include "game/src/spec/minigames/12_crypto_book/gamecore/gamecore_pz12.h"

#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"

namespace FsmStates::LocationStates::Puzzles::CryptoBook
{
namespace
{
const CrcString missedReactive = reactiveId("crypto_book", "missed");

std::optional<StencilShape> shapeOf(const SceneObject2d* stencil)
{
    if (!stencil)
        return std::nullopt;
    return StencilShape{stencil->getPivot(), stencil->getWidth(), stencil->getHeight()};
}
}

Move::Move()
    : puzzle_(ancestor<Puzzle>()),
      grabOffset_(getFsm().getParameters<Parameters>()->clickPos - puzzle_.model().getStencilPos()),
      clipRect_(stencilClipRect(shapeOf(puzzle_.stencil()), grabOffset_, puzzle_.exitTop())),
      clip_(puzzle_.window(), clipRect_)
{
}

void Move::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Move, FsmEvents::Update, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection, GameEvents::SkipMinigame>(desc);
}

// The cursor is held only while the location keeps asking for it.
Fini::Result Move::react(const FsmEvents::Update&)
{
    clip_.update();
    return Fini::Result::unhandled();
}

Fini::Result Move::react(const LocationEvents::MouseEvent& event)
{
    const Vector2 at(float(event.x) - grabOffset_.x, float(event.y) - grabOffset_.y);
    if (event.kind == FsmEvents::MouseEvent::Move)
        puzzle_.placeStencilAt(truncated(at.x), truncated(at.y));
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        puzzle_.model().dropStencil(at);
        if (!puzzle_.model().isSolved())
            postEvent(TopmostBubbleEvents::ShowReactiveTooltip(missedReactive));
        return transit<Init>();
    }
    // No press or click reaches the pieces while the stencil is held.
    return Fini::Result::handled();
}

Fini::Result Move::react(const LocationEvents::UpdateCursor& event)
{
    clip_.noteCursorUpdate();
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}

// The panel's skip reaches the stencil in the hand as well: it goes onto its
// target as from the table.
Fini::Result Move::react(const GameEvents::SkipMinigame&)
{
    puzzle_.model().skip();
    return transit<Init>();
}
}
