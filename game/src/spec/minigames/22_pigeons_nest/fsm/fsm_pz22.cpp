/*
 * Plays a minigame in which branches are cleared from the last one in the configuration to the
 * first, after which the stamp can be taken. Puzzle keeps the scene objects and animation sets,
 * while the model keeps the progress. The states change the model first and then call
 * refreshScene, which derives the picture from it, so the order of those two calls matters. Each
 * accepted click goes back through Init, whose route picks the state that follows. Since an object
 * may belong to two branches, lookups go by the branches still present and not by a fixed owner.
 */
#include "game/src/spec/minigames/22_pigeons_nest/fsm/fsm_pz22.h"

#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/22_pigeons_nest/gamecore/gamecore_pz22.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

namespace FsmStates::LocationStates::Puzzles::PigeonsNest
{
namespace
{
using Gamecore::Puzzles::PigeonsNest::Model;

const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::PigeonsNest::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Idle, Stamp, SolvedIdle, Solved> stateRegistrations;

constexpr const char* shakePath = "/minigames/pz22_pigeons_nest/resources/shake";
constexpr const char* movePathFormat = "/minigames/pz22_pigeons_nest/resources/move%zu";
constexpr const char* rightSound = "/sound/sfx/minigames/pz22_pigeons_nest/sfx_branch_right";
constexpr const char* wrongSound = "/sound/sfx/minigames/pz22_pigeons_nest/sfx_branch_wrong";
constexpr const char* winSound = "/sound/sfx/minigames/pz22_pigeons_nest/sfx_branch_win";

const CrcString stampName("post_stamp");

Puzzle& puzzleOf(const Fini::StateBase& state)
{
    // The cast is unchecked: it holds only for states nested in Puzzle, as those registered above
    // are.
    return static_cast<Puzzle&>(enclosingMinigame(state));
}

std::string movePath(std::size_t number)
{
    // Large enough for any number: 43 characters of path, up to 20 digits of a 64-bit value and
    // the closing null make 64.
    char path[128];
    std::snprintf(path, sizeof path, movePathFormat, number);
    return path;
}

}

Puzzle::Puzzle()
{
    runSetup([this] { setup(); });
}

Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

void Puzzle::setup()
{
    withScene([this](Scene2d& scene) {
        AnimationSetMan* sets = AnimationSetMan::instance();
        ORB_CHECK(sets);
        if (!sets)
            return;
        shake_ = sets->loadAnimationSet(shakePath);
        // File numbers start at 1 while moves_ starts at 0, so branch 0 moves by "move1" and
        // branch 2 by "move3".
        for (std::size_t number = 1; number <= model().getBranchCount(); ++number)
            moves_.push_back(sets->loadAnimationSet(movePath(number)));
        try
        {
            // Looked up before the branches, so that a missing twig, which throws out of
            // setupBranches, still leaves the stamp known. A missing stamp gives null here without
            // throwing, and the branches are set up all the same.
            stampNode_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(stampName, scene.getWorld());
            setupBranches(scene.getWorld());
        }
        catch (const std::exception&)
        {
            // The lookup has said which node; the branches set up so far play.
        }
        // Runs after a failed lookup too, so that progress from a save shows at once on the
        // branches that were set up.
        refreshScene(true);
    });
}

void Puzzle::setupBranches(SceneNode& root)
{
    const auto loaded = [](const AnimationSetMan::SetPtr& set) { return set != nullptr; };
    // One missing set leaves branchNodes_ empty, so the code below and refreshScene can use shake_
    // and moves_ without testing for null.
    if (!shake_ || moves_.empty() || !std::all_of(moves_.begin(), moves_.end(), loaded))
        return;
    const auto& branches = model().getConfig().getBranches();
    std::vector<const SceneObject2d*> seen;
    for (std::size_t branch = 0; branch < branches.size(); ++branch)
    {
        // The entry is added before its objects are looked up. If the first name of branch 0 is
        // missing, branchNodes_ ends with one empty list and the later branches have no entry at
        // all.
        std::vector<SceneObject2d*>& nodes = branchNodes_.emplace_back();
        for (const std::string& name : branches[branch])
        {
            SceneObject2d& object = Helpers::getSceneNodeChecked<SceneObject2d>(CrcString(name), root);
            SceneNode::Controller& controller = object.getAnimationController();
            // A twig of two branches keeps the move of the first beside the second's.
            if (std::find(seen.begin(), seen.end(), &object) == seen.end())
            {
                // Done only when an object is first met: a twig shared by branches 1 and 2 would
                // otherwise lose the move of branch 1 on reaching branch 2. It ends up with one
                // shake and two moves.
                controller.removeAllAnimationSets();
                controller.addAnimationSet(shake_->createInst(object, nullptr), 1.0f);
                seen.push_back(&object);
            }
            controller.addAnimationSet(moves_[branch]->createInst(object, nullptr), 1.0f);
            nodes.push_back(&object);
        }
    }
}

std::optional<std::size_t> Puzzle::findBranch(const SceneObject2d* object) const
{
    const std::optional<std::size_t> next = model().nextBranch();
    if (!next || !object)
        return std::nullopt;
    // Counts down from the next branch to 0. With three branches and nothing removed, a twig
    // shared by 1 and 2 gives 2; once 2 is removed the search starts at 1 and the same twig gives
    // 1. The size test covers branches that setup did not reach.
    for (std::size_t branch = *next + 1; branch-- > 0;)
        if (branch < branchNodes_.size() &&
            std::find(branchNodes_[branch].begin(), branchNodes_[branch].end(), object) != branchNodes_[branch].end())
            return branch;
    return std::nullopt;
}

void Puzzle::refreshScene(bool instant)
{
    Gamecore::Section* section = getSection();
    if (!section)
        return;
    const std::lock_guard lock(section->getViewLock());
    for (std::size_t branch = branchNodes_.size(); branch-- > 0;)
    {
        // Goes through all removed branches and not just the latest, because a skip or a loaded
        // save can remove several between two refreshes.
        if (!model().isBranchRemoved(branch))
            continue;
        const AnimationSetMan::SetPtr& move = moves_[branch];
        for (SceneObject2d* object : branchNodes_[branch])
        {
            SceneNode::Controller& controller = object->getAnimationController();
            controller.playAnimationSet(move.get(), std::nullopt, true);
            if (instant)
                controller.rewindAnimationSet(move.get(), move->getLength());
        }
    }
    // A finished nest has given its stamp, though the stamp is not saved.
    if (stampNode_)
        stampNode_->setVisible(!model().isStamped() && !model().isFinished());
}

void Puzzle::shakeBranch(std::size_t branch)
{
    Gamecore::Section* section = getSection();
    if (!section || branch >= branchNodes_.size())
        return;
    const std::lock_guard lock(section->getViewLock());
    for (SceneObject2d* object : branchNodes_[branch])
    {
        SceneNode::Controller& controller = object->getAnimationController();
        // Rewound first, so that a second click during a shake starts it over.
        controller.rewindAnimationSet(shake_.get(), 0.0f);
        controller.playAnimationSet(shake_.get(), std::nullopt, true);
    }
}

void Puzzle::playSound(const char* path) const
{
    getGame().getRoot().playSfx(path);
}

Init::Init()
    : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor(),
                FinishedTest::BeforeSolved)
{
}

Fini::Result Init::route(const Gamecore::PuzzleModel& model)
{
    const Model& nest = static_cast<const Model&>(model);
    // Finished and solved nests are left to the base. Otherwise a nest without a next branch waits
    // for its stamp, for example at progress 3 of 3, or at once when the configuration has no
    // branches.
    if (!nest.isFinished() && !nest.isSolved() && !nest.nextBranch())
        return transit<Stamp>();
    return PuzzleInit::route(model);
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

Fini::Result Active::afterSkip()
{
    // Not instant, so the branches are seen moving away after the skip.
    puzzleOf(*this).refreshScene(false);
    return PuzzleActive::afterSkip();
}

Idle::Idle() : puzzle_(puzzleOf(*this)) {}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, MinigameEvents::Obj2dUpdateCursor, MinigameEvents::Obj2dClick, HudEvents::HintRequested>(
        desc);
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    // Any remaining branch gets the cursor, so it does not give away which one is next.
    if (!puzzle_.findBranch(event.object))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dClick& event)
{
    const std::optional<std::size_t> branch = puzzle_.findBranch(event.object);
    if (!branch)
        return Fini::Result::unhandled();
    // A wrong branch leaves the progress alone and the state stays Idle, ready for another try.
    if (branch != puzzle_.model().nextBranch())
    {
        puzzle_.playSound(wrongSound);
        puzzle_.shakeBranch(*branch);
        return Fini::Result::handled();
    }
    puzzle_.playSound(rightSound);
    // Must come before refreshScene, which moves only branches the model counts as removed.
    puzzle_.model().removeNextBranch();
    puzzle_.refreshScene(false);
    return transit<Init>();
}

Fini::Result Idle::react(const HudEvents::HintRequested&)
{
    const std::optional<std::size_t> next = puzzle_.model().nextBranch();
    if (!next)
        return Fini::Result::unhandled();
    // The hint only shakes the branch; the player still has to click it.
    puzzle_.shakeBranch(*next);
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

Stamp::Stamp() : puzzle_(puzzleOf(*this)) {}

void Stamp::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Stamp, MinigameEvents::Obj2dUpdateCursor, MinigameEvents::Obj2dClick, HudEvents::HintRequested>(
        desc);
}

Fini::Result Stamp::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    // The null test matters when the scene has no stamp: a click on no object would otherwise
    // equal the null stamp node.
    if (!event.object || event.object != puzzle_.getStampNode())
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Stamp::react(const MinigameEvents::Obj2dClick& event)
{
    if (!event.object || event.object != puzzle_.getStampNode())
        return Fini::Result::unhandled();
    // Taken before the refresh, which hides the stamp by this flag; Init then routes on from the
    // changed model.
    puzzle_.model().takeStamp();
    puzzle_.refreshScene(false);
    return transit<Init>();
}

// Without a stamp the game's base answers that there is no hint.
Fini::Result Stamp::react(const HudEvents::HintRequested&)
{
    const SceneObject2d* stamp = puzzle_.getStampNode();
    if (!stamp)
        return Fini::Result::unhandled();
    const Gamecore::Section::Rect& rect = puzzle_.getSection()->getRect();
    const Vector3& at = stamp->getWorldPosition();
    // The stamp's position is relative to the section, so the section's corner is added: a stamp
    // at 500, 650 in a section at 100, 20 gives 600, 670.
    postEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(at.x + float(rect.left), at.y + float(rect.top))));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), winSound) {}

void SolvedIdle::afterFinish()
{
    // Not instant, so a branch still on its way when the game ends is not thrown to its end.
    puzzleOf(*this).refreshScene(false);
}
}
