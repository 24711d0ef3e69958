/*
 * Registers a small puzzle with its states, lets one shared Variant choose what they do at the
 * chain's hooks, and writes their steps to one shared journal. A click in Active changes the model
 * and posts EventGoToSolvedIdleState; Init routes by what the model reports as solved or finished.
 * Both variant() and journal() last for the whole process and nothing here resets them. Several
 * constructors read the variant while their state is being built, so it has to be set before the
 * board is entered.
 */
#include "game/src/fsm/location/puzzles/tests/chain_board.h"

#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/gamecore/tests/test_puzzle.h"
#include "game/src/helpers/scene_helpers.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/puzzle_desc.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

#include <mutex>

namespace ChainBoard
{
namespace
{
const Gamecore::PuzzleDesc<GamecoreTest::TestPuzzleModel> modelRegistration(registryId);
// Takes modelRegistration, so it has to stay below it: objects at namespace scope are initialised
// in the order they are written.
const FsmStates::LocationStates::PuzzleDesc<Puzzle> stateRegistration(modelRegistration);
const Fini::StateRegistration<Puzzle> puzzleRegistration;
const Fini::StateRegistration<Active> activeRegistration;
const Fini::StateRegistration<Idle> idleRegistration;
const Fini::StateRegistration<Reward> rewardRegistration;
// Stays below activeRegistration: both are default children in Puzzle's region 0, and the one
// registered last becomes the initial child.
const Fini::StateRegistration<Init> initRegistration;
const Fini::StateRegistration<SolvedIdle> solvedIdleRegistration;
const Fini::StateRegistration<Solved> solvedRegistration;

const CrcString interactCursor("interact");

GamecoreTest::TestPuzzleModel& modelOf(const Fini::StateBase& state)
{
    // The cast is unchecked; it holds because modelRegistration ties this board's registry id to
    // TestPuzzleModel.
    return static_cast<GamecoreTest::TestPuzzleModel&>(
        *FsmStates::LocationStates::Puzzles::enclosingMinigame(state).getModel());
}

Fini::Result noteClick(const MinigameEvents::Obj2dClick& event, const char* where)
{
    // A click that hit no object is passed on as unhandled and leaves no line in the journal.
    if (!event.object)
        return Fini::Result::unhandled();
    journal().push_back(std::string("knob clicked ") + where);
    return Fini::Result::handled();
}

Fini::Result answerCursor(const MinigameEvents::Obj2dUpdateCursor& event)
{
    // With no object under the pointer the caller's cursor keeps its value, and another handler
    // may still answer.
    if (!event.object)
        return Fini::Result::unhandled();
    *event.cursor = interactCursor;
    return Fini::Result::handled();
}
}

Variant& variant()
{
    static Variant chosen;
    return chosen;
}

std::vector<std::string>& journal()
{
    static std::vector<std::string> lines;
    return lines;
}

Puzzle::Puzzle()
{
    journal().emplace_back("Puzzle");
    runSetup(
        [this] {
            Gamecore::Section* section = getSection();
            if (!section)
                return;
            // Held until the lambda returns, so the scene fetched below and the node lookups are
            // covered by the same lock.
            const std::lock_guard lock(section->getViewLock());
            Scene2d* scene = section->getScene();
            if (!scene)
                return;
            ORB_LOG_NOTICE("looking up the board's nodes");
            if (variant().setupMissesANode)
                Helpers::getSceneNodeChecked(CrcString("no_such_node"), scene->getWorld());
            Helpers::getSceneNodeChecked(CrcString(knobName), scene->getWorld());
            ORB_LOG_NOTICE("every node found");
        },
        SetupFailure::EndsSetup);
}

Puzzle::~Puzzle()
{
    journal().emplace_back("~Puzzle");
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, EventRebuild>(desc);
}

Fini::Result Puzzle::react(const EventRebuild&)
{
    // Noted before restart(), so "rebuilt" stands ahead of the "~Puzzle" and "Puzzle" lines that
    // the rebuilding adds.
    journal().emplace_back("rebuilt");
    return restart();
}

Init::Init()
    : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor(),
                variant().finishedTest)
{
    journal().emplace_back("Init");
    // The parameters may be absent, and present ones count only with afterSkip set; otherwise
    // "Init" is the only line an entry adds.
    if (const Parameters* parameters = getFsm().getParameters<Parameters>(); parameters && parameters->afterSkip)
        journal().emplace_back("with the skip's parameters");
}

Fini::Result Init::route(const Gamecore::PuzzleModel& model)
{
    // Only a model that is solved but not finished is diverted; an unsolved or finished one takes
    // the shared routing even with ownRouting set.
    if (variant().ownRouting && model.isSolved() && !model.isFinished())
        return transit<Reward>();
    return PuzzleInit::route(model);
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor())
{
    journal().emplace_back("Active");
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, MinigameEvents::Obj2dClick>(desc);
}

Fini::Result Active::react(const MinigameEvents::Obj2dClick&)
{
    // The model changes before the event is posted, so whoever answers the event finds the new
    // position.
    modelOf(*this).position = 0;
    postEvent(EventGoToSolvedIdleState());
    return Fini::Result::handled();
}

void Active::endPlayForSkip()
{
    journal().emplace_back("play ended for the skip");
}

Fini::Result Active::afterSkip()
{
    // GameEvent returns here, because its rebuild takes the place of the shared step; the other
    // choices do their extra work first and then fall to PuzzleActive::afterSkip().
    switch (variant().skip)
    {
    case Variant::Skip::ToInit:
        break;
    case Variant::Skip::ShownFirst:
        journal().emplace_back("the scene shows the skipped model");
        break;
    case Variant::Skip::GameEvent:
        postEvent(Puzzle::EventRebuild());
        return Fini::Result::handled();
    case Variant::Skip::InitParameters:
        // Set before the shared step runs, since Init reads the parameters in its constructor.
        getFsm().setParameters(Init::Parameters{true});
        break;
    }
    return PuzzleActive::afterSkip();
}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, HudEvents::HintRequested>(desc);
}

Fini::Result Idle::react(const HudEvents::HintRequested&)
{
    // This state is passed as the callback, and hintId is the number that onHintVfxFlyFinished()
    // writes down: 7 gives "hint 7 arrived".
    postEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(350.0f, 350.0f), this, hintId, hintExtraTime));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

void Idle::onHintVfxFlyFinished(std::int32_t id)
{
    journal().push_back("hint " + std::to_string(id) + " arrived");
}

Reward::Reward()
{
    journal().emplace_back("Reward");
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), rewardSound, variant().solvedIdleInput)
{
    journal().emplace_back("SolvedIdle");
}

void SolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SolvedIdle, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dUpdateCursor>(desc);
}

Fini::Result SolvedIdle::react(const MinigameEvents::Obj2dClick& event)
{
    return noteClick(event, "in the pause");
}

Fini::Result SolvedIdle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    return answerCursor(event);
}

void SolvedIdle::afterFinish()
{
    if (variant().refreshAfterFinish)
        journal().emplace_back("the scene shows the finished model");
}

Solved::Solved() : StateImpl(variant().solvedInput)
{
    // Written before the post below, so "Solved" precedes "Solved's own event" in the journal.
    journal().emplace_back("Solved");
    if (variant().solvedEvent)
        postEvent(EventGoOn());
}

void Solved::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Solved, EventGoOn, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dUpdateCursor>(desc);
}

Fini::Result Solved::react(const EventGoOn&)
{
    journal().emplace_back("Solved's own event");
    return Fini::Result::handled();
}

Fini::Result Solved::react(const MinigameEvents::Obj2dClick& event)
{
    return noteClick(event, "at rest");
}

Fini::Result Solved::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    return answerCursor(event);
}
}
