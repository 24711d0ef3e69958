/*
 * Plays the show of the opened lock. On entry it sends the lock-pick to the last slot and builds a
 * fixed list of timed actions on scene nodes; each update then advances that list, switches the
 * looped sound when the list asks for a change, and finally drives the lock-pick out to the right.
 * Scene work is done under the puzzle's view lock, and the base state gets the update afterwards.
 * Actions whose node is absent are skipped.
 */
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24_solved_idle.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/gamecore/gamecore_pz24.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "fini/reaction.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_man.h"

#include <mutex>
#include <vector>

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
namespace
{
const char* const winSound = "/sound/sfx/minigames/pz05_opening_veltos_office/sfx_lock_win";
const char* const lightningSound = "/sound/sfx/minigames/pz24_opening_bolt_bar_lock/sfx_lightning";
const char* const lockpickMoveSound = "/sound/sfx/minigames/pz24_opening_bolt_bar_lock/sfx_locker_move";

// The tube's place once the lock is open.
constexpr float tubeX = 260.0f;
constexpr float tubeY = 204.0f;
// The lock-pick leaves once the last flash is over.
constexpr float lockpickExitTime = 3.05f;
constexpr float lockpickExitX = 1024.0f;
// In units a second: from x 495 to 1024 the way out takes about 1.8 seconds.
constexpr float lockpickExitSpeed = 300.0f;

// Without soundOn the action leaves the sound as it is, so the first and third lightnings come on
// silently.
TimedNodeAction switchAt(SceneNode* node, float time, bool enabled, std::optional<bool> soundOn = std::nullopt)
{
    return {node, time, enabled, std::nullopt, soundOn};
}

// Over one second, from where it stands.
TimedNodeAction moveTube(SceneNode* tube, float time)
{
    if (!tube)
        return {nullptr, time, std::nullopt, std::nullopt, std::nullopt};
    // Only x and y change; the tube keeps its depth.
    const Vector3 start = tube->getPosition();
    const Vector3 end(tubeX, tubeY, start.z);
    ORB_CHECK_AS(!(end == start), "endPos != startPos");
    // A speed equal to the distance makes the move last one second: from (200, 300) the way is
    // about 113.2 units, covered at 113.2 a second.
    const float distance = (end - start).length();
    // Already there: any speed leaves it in place.
    return {tube, time, std::nullopt, ValueChanger<Vector3>(start, end, distance > 0.0f ? distance : 1.0f),
            std::nullopt};
}

std::vector<TimedNodeAction> openingActions(Puzzle& puzzle)
{
    Gamecore::Section* section = puzzle.getSection();
    Scene2d* scene = section && section->isViewInited() ? section->getScene() : nullptr;
    // Without a scene the timeline has no actions but still counts time, which the lock-pick's
    // exit depends on.
    if (!scene)
        return {};
    SceneNode& world = scene->getWorld();
    const auto find = [&](const char* name) { return Helpers::getSceneNodeSoftChecked(CrcString(name), world); };
    SceneNode* first = find("lightning_1_perm");
    SceneNode* second = find("lightning_2_tmp");
    SceneNode* third = find("lightning_3_perm");
    SceneNode* fourth = find("lightning_4_tmp");
    SceneNode* tube = find("lock_tube");
    // Actions already due are applied again in this order each frame, so a node's switch-off must
    // stand after its switch-on. At 1.07 both entries of the second lightning run and the later
    // one leaves it dark.
    return {switchAt(first, 0.0f, true),  switchAt(second, 1.0f, true, true),  switchAt(second, 1.05f, false, false),
            switchAt(third, 1.05f, true), switchAt(fourth, 2.05f, true, true), switchAt(fourth, 3.05f, false, false),
            moveTube(tube, 2.05f)};
}
}

SolvedIdle::SolvedIdle()
    : StateImpl(Solved::getStateDescriptor(), winSound, SolvedInput::MousePassedOn), puzzle_(ancestor<Puzzle>()),
      lightningSound_(SoundMan::instance()
                          ->loadResource(lightningSound)
                          ->createInst(puzzle_.getGame().getRoot().getSoundFxThread()))
{
    // Started and stopped by the timeline.
    lightningSound_->getCoreInst().setLooped(true);
    const std::lock_guard lock(puzzle_.viewLock());
    // The slide is shown, not skipped. A lock without slots asks for slot -1, which is refused.
    puzzle_.moveLockpickToSlot(std::int32_t(puzzle_.slotCount()) - 1, false);
    timeline_ = SolvedTimeline(openingActions(puzzle_));
}

// Defined here because the header only declares SoundInst, and the unique_ptr needs the whole type
// to delete it.
SolvedIdle::~SolvedIdle() = default;

void SolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SolvedIdle, FsmEvents::Update>(desc);
}

bool SolvedIdle::isLightningSounding() const
{
    const SoundCoreInst& sound = lightningSound_->getCoreInst();
    return sound.hasSource() && !sound.isPaused();
}

Fini::Result SolvedIdle::react(const FsmEvents::Update& event)
{
    {
        // The inner block ends the lock before the base state's reaction runs.
        const std::lock_guard lock(puzzle_.viewLock());
        const bool sounding = isLightningSounding();
        // The timeline is told what really sounds now, so play and stop are called only on a
        // difference and a running loop is not restarted.
        if (timeline_.update(event.dt, sounding) != sounding)
        {
            if (sounding)
                lightningSound_->getCoreInst().stop();
            else
                lightningSound_->getCoreInst().play();
        }
        // Placing the lock-pick during a slide is a failed check, so the exit also waits for the
        // slide to end. This frame only prepares the exit; the first step comes with the next
        // update.
        if (!lockpickExit_ && timeline_.getElapsed() >= lockpickExitTime && !puzzle_.isSliding())
        {
            const Vector2 from = puzzle_.getLockpickPos();
            lockpickExit_.emplace(from, Vector2(lockpickExitX, from.y), lockpickExitSpeed);
            puzzle_.playSound(lockpickMoveSound);
        }
        else if (lockpickExit_)
        {
            // Goes on after arrival too, which leaves the lock-pick standing at the end point.
            lockpickExit_->update(event.dt);
            puzzle_.setLockpickPos(lockpickExit_->current_);
        }
    }
    return PuzzleSolvedIdle::react(event);
}
}
