/*
 * Runs everything around the play itself: the puzzle state, the hint, the entry state and the
 * pause after solving. Puzzle builds the Board when there is a scene and shares it and the model
 * with the inner states, which meet a null board otherwise. A hint request picks a misplaced paper
 * and sets two timers, which the puzzle's update counts down. SolvedIdle counts its pause in the
 * model and goes to Solved when that runs out or a free magnet is clicked, running the finish
 * script either way.
 */
#include "game/src/spec/minigames/02_announcements_board/fsm/fsm_pz02.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/minigames/02_announcements_board/fsm/fsm_pz02_active.h"
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/math/random15.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace FsmStates::LocationStates::Puzzles::AnnouncementsBoard
{
namespace
{
using Model = Gamecore::Puzzles::AnnouncementsBoard::Model;

// A paper this far off its final angle, in magnitude, is worth a hint.
constexpr float hintMargin = 0.3488f;
constexpr float hintShowTime = 1.5f;

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::AnnouncementsBoard::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Idle, MagnetDragging, PaperRotation, SolvedIdle, Solved>
    stateRegistrations;

}

const CrcString wrongCombination = reactiveId(registryId, "wrong_combination");

namespace
{
std::string soundPath(const char* name)
{
    return std::string("/sound/sfx/minigames/pz02_announcements_board/") + name;
}
}

Puzzle::Puzzle()
{
    withScene([this](Scene2d& scene) { board_ = std::make_unique<Board>(scene, model()); }, SceneTaken::AsHeld);
}

Puzzle::~Puzzle() = default;

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

Model& Puzzle::model() const
{
    // The downcast is unchecked: it relies on this puzzle holding the Model of its own
    // registration, and it needs the full class, which the header only declares.
    return static_cast<Model&>(*getModel());
}

void Puzzle::showReactive(const CrcString& id)
{
    postEvent(TopmostBubbleEvents::ShowReactiveTooltip(id));
}

int Puzzle::playSound(const char* name, bool looped)
{
    return getGame().getRoot().playSfx(soundPath(name), false, looped);
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    // This overload hides the base's, so the base is called by name or its update work would be
    // skipped.
    MinigameBase::react(event);
    if (board_)
        updateHint(event.dt);
    return Fini::Result::unhandled();
}

void Puzzle::updateHint(float dt)
{
    // With a delay of 0.25 and frames of 0.1, the third update brings the delay to -0.05. It is
    // then pinned to 0, which the last test here compares with, and the ghost shows for about 15
    // frames.
    if (hintDelay_ > 0.0f)
        hintDelay_ -= dt;
    if (hintDelay_ <= 0.0f && hintTimeLeft_ > 0.0f)
    {
        hintDelay_ = 0.0f;
        board_->showGhost(hintPaperIndex_, true);
        hintTimeLeft_ -= dt;
    }
    if (hintDelay_ == 0.0f && hintTimeLeft_ <= 0.0f && hintShown_)
    {
        hintTimeLeft_ = 0.0f;
        board_->showGhost(hintPaperIndex_, false);
        hintShown_ = false;
    }
}

std::optional<std::size_t> Puzzle::findHintPaper() const
{
    std::vector<std::size_t> candidates;
    const Model& shown = model();
    // A paper being turned is passed over. One at 0 with a final angle of -0.6 is off by 0.6 and
    // becomes a candidate; at -0.3 it is off by 0.3 and does not.
    for (std::size_t i = 0; i < board_->getPaperCount(); ++i)
        if (!board_->isPaperActive(i) && std::fabs(std::fabs(shown.getPaperAngle(i)) -
                                                   std::fabs(shown.getConfig().getPaperFinalAngle(i))) > hintMargin)
            candidates.push_back(i);
    // Leaving here also keeps the remainder below from dividing by zero.
    if (candidates.empty())
        return std::nullopt;
    return candidates[std::size_t(Random15::next()) % candidates.size()];
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    if (!board_)
        return MinigameBase::react(event);
    if (const std::optional<std::size_t> paper = findHintPaper())
    {
        // updateHint hides only the ghost that hintPaperIndex_ names, so the old one must go
        // before the index changes.
        if (hintShown_)
            board_->showGhost(hintPaperIndex_, false);
        hintDelay_ = ancestor<Root>().getSpecConfig().hintsVfx_.moveTime;
        hintTimeLeft_ = hintShowTime;
        hintPaperIndex_ = *paper;
        hintShown_ = true;
        const Vector3& target = board_->paperView(*paper)->paper->getPosition();
        postEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(target.x, target.y)));
        postEvent(HudEvents::NotifyHintUsed());
        return Fini::Result::handled();
    }
    // No paper needs a hint, but a magnet is still free: the base answers. With none free, the
    // text below is the answer and counts as a used hint.
    if (model().hasFreeMagnet())
        return MinigameBase::react(event);
    const Gamecore::Puzzles::AnnouncementsBoard::Config& config = model().getConfig();
    postEvent(LocationBubbleEvents::ShowFreeReactiveText(wrongCombination, std::nullopt, config.magnetHintFont_,
                                                         config.magnetHintPosition_));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

// Each finished move comes back through Init, so these three are the states the puzzle can go on
// to: play, pause or solved.
Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

SolvedIdle::SolvedIdle() : puzzle_(ancestor<Puzzle>())
{
    puzzle_.getGame().getRoot().playSfx(sharedSolvedSound);
}

void SolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SolvedIdle, FsmEvents::Update, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dUpdateCursor,
                       MinigameEvents::Obj2dDragAndDrop, GameplayEvents::QueryExitCurrentSection, EventFinish>(desc);
}

void SolvedIdle::finish()
{
    Model& model = puzzle_.model();
    // The guard covers only the model's finish; the script below runs on every call, so the
    // callers must call once.
    if (!model.isFinished())
        model.finish();
    puzzle_.runScript(model.getConfig().getOnFinishScript());
}

// A pause that was 0 on entry waits for the player to take the free magnet.
Fini::Result SolvedIdle::react(const FsmEvents::Update& event)
{
    Model& model = puzzle_.model();
    if (model.getAfterSolvedIdleTime() <= 0.0f)
        return Fini::Result::unhandled();
    // Clamped so that the equality below is met: 0.05 left and a frame of 0.1 give 0, not -0.05.
    // Later updates then leave at the test above.
    model.setAfterSolvedIdleTime(std::max(model.getAfterSolvedIdleTime() - event.dt, 0.0f));
    if (model.getAfterSolvedIdleTime() == 0.0f)
    {
        finish();
        postEvent(EventFinish());
    }
    return Fini::Result::unhandled();
}

Fini::Result SolvedIdle::react(const MinigameEvents::Obj2dClick& event)
{
    Model& model = puzzle_.model();
    const Board* board = puzzle_.board();
    const std::optional<std::size_t> magnet = board ? board->findMagnetByObject(event.object) : std::nullopt;
    // The isFinished test covers the gap between a timed finish and its posted EventFinish, when a
    // click would run the script again.
    if (!magnet || model.isMagnetBusy(*magnet) || model.isFinished())
        return Fini::Result::handled();
    model.setAfterSolvedIdleTime(0.0f);
    finish();
    return transit<Solved>();
}

Fini::Result SolvedIdle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    const Board* board = puzzle_.board();
    const std::optional<std::size_t> magnet = board ? board->findMagnetByObject(event.object) : std::nullopt;
    *event.cursor = magnet && !puzzle_.model().isMagnetBusy(*magnet) ? interactCursor() : idleCursor();
    return Fini::Result::handled();
}

Fini::Result SolvedIdle::react(const EventFinish&)
{
    return transit<Solved>();
}
}
