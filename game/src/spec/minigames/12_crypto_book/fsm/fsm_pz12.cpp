/*
 * Runs the stencil puzzle's resting states and its hint, and keeps the scene node in step with the
 * model. Init puts the node where the model has the stencil, and Active waits for a click on it,
 * passes the click point on and goes to Move. Move comes back through Init, so a dropped stencil
 * is drawn at the model's position again. The hint is two flights chained by a callback, with
 * hintStart_ carrying the point between them.
 */
#include "game/src/spec/minigames/12_crypto_book/fsm/fsm_pz12.h"

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/12_crypto_book/fsm/stencil_clip.h"
#include "game/src/spec/minigames/12_crypto_book/gamecore/gamecore_pz12.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"

#include <mutex>

namespace FsmStates::LocationStates::Puzzles::CryptoBook
{
namespace
{
using Model = Gamecore::Puzzles::CryptoBook::Model;

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::CryptoBook::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Move, SolvedIdle, Solved> stateRegistrations;

const CrcString stencilName("stencil");
}

Puzzle::Puzzle()
{
    setup();
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, HudEvents::HintRequested>(desc);
}

void Puzzle::setup()
{
    runSetup([this] {
        withScene(
            [this](Scene2d& scene) {
                stencilNode_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(stencilName, scene.getWorld());
            },
            SceneTaken::AsHeld);
    });
}

Model& Puzzle::model() const
{
    // The cast is unchecked, so it holds only while this puzzle is paired with the CryptoBook
    // model.
    return static_cast<Model&>(*getModel());
}

void Puzzle::placeStencilFromModel()
{
    const Vector2& position = model().getStencilPos();
    placeStencilAt(truncated(position.x), truncated(position.y));
}

void Puzzle::placeStencilAt(int x, int y)
{
    // The node is optional: without it the model still works and only the drawing is skipped.
    if (!stencilNode_)
        return;
    const std::lock_guard lock(getSection()->getViewLock());
    // Only the node moves here, not the model, and its z is kept so that the drawing depth stays
    // the same.
    stencilNode_->setPosition(Vector3(float(x), float(y), stencilNode_->getPosition().z));
}

RenderWnd& Puzzle::window() const
{
    return getGame().getRoot().getRenderWnd();
}

int Puzzle::exitTop() const
{
    return getGame().getRoot().getConfig().hud_.fullscreenExitRect.top;
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    if (model().isSolved())
        return MinigameBase::react(event);
    // Stored before the flight is posted, since the callback takes its starting point from here.
    hintStart_ = model().getStencilPos();
    postEvent(HudEvents::PlayHintVfx(std::nullopt, *hintStart_, this, packedHintValue(*hintStart_)));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

// The packed value cannot carry a position off the screen: the flight starts
// where the first one went.
void Puzzle::onHintVfxFlyFinished(std::int32_t /*hintId*/)
{
    if (!hintStart_)
        return;
    // This flight is given no callback, and the reset below makes a repeated finish do nothing
    // until another hint is asked for.
    postEvent(HudEvents::PlayHintVfx(*hintStart_, model().getConfig().getTarget()));
    hintStart_.reset();
}

Init::Init()
    : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor(),
                FinishedTest::Never)
{
    ancestor<Puzzle>().placeStencilFromModel();
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()), puzzle_(ancestor<Puzzle>())
{
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, MinigameEvents::Obj2dDragAndDrop, MinigameEvents::Obj2dClick,
                       MinigameEvents::Obj2dUpdateCursor>(desc);
}

Fini::Result Active::react(const MinigameEvents::Obj2dDragAndDrop& event)
{
    // The null test comes first because stencil() may be null too, and two nulls would compare
    // equal.
    if (!event.object || event.object != puzzle_.stencil())
        return Fini::Result::unhandled();
    event.accept();
    return Fini::Result::handled();
}

Fini::Result Active::react(const MinigameEvents::Obj2dClick& event)
{
    if (!event.object || event.object != puzzle_.stencil())
        return Fini::Result::unhandled();
    // Set before the transition, as Move's constructor reads them: a click at (320, 230) on a
    // stencil at (300, 200) gives a grab offset of (20, 30).
    getFsm().setParameters(Move::Parameters{Vector2(float(event.x), float(event.y))});
    return transit<Move>();
}

Fini::Result Active::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (!event.object || event.object != puzzle_.stencil())
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), sharedSolvedSound) {}
}
