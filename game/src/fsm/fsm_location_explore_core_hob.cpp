/*
 * Adds the rules of a running hidden-object round to the plain explore core: a penalty for missed
 * presses, the stage's cursor, the move to the next round and developer keys. A left press that
 * hits no object is stored with its time, and enough of them within the configured window mark a
 * penalty as pending. The next update starts the penalty and counts it down, and meanwhile mouse
 * events do not reach the base core. Most overrides call the base version as well, and the order
 * of the two matters where noted.
 */
#include "game/src/fsm/fsm_location_explore_core_hob.h"

#include "game/src/fsm/location/location_base.h"

#include "fini/fsm.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"

#include <mutex>

namespace FsmStates::LocationStates
{
namespace
{
constexpr int hobFindAllKey = 112;          // F1
constexpr int hobRestartForgettingKey = 82; // R
constexpr int hobRestartKey = 84;           // T
constexpr int hobToggleWinKey = 89;         // Y
constexpr const char* hobPenaltyCursor = "incorrect";
}

ExploreCoreHob::ExploreCoreHob(LocationBase& location, GameBase& game, Gamecore::Sections::Explore& section,
                               const FsmConfig::Locations& config, const FsmConfigValues& penaltyConfig)
    : ExploreCore(location, game, section, config), hobLink_(section.getHobLink()), penaltyConfig_(penaltyConfig)
{
    ORB_CHECK(section.getHobLink());
    // The entered flag keeps a stage from being entered again when a new core is built for the
    // same section.
    if (hobLink_ && hobLink_->getCurrentStage() && !hobLink_->getCurrentStage()->entered)
        hobLink_->enterStage();
}

ExploreCoreHob::~ExploreCoreHob() = default;

void ExploreCoreHob::react(const LocationEvents::NotifyHobObjectClicked&)
{
    // A hit wipes the misses and cancels a penalty that has not started yet; one already counting
    // down goes on.
    misses_.clear();
    penaltyPending_ = false;
}

bool ExploreCoreHob::react(const LocationEvents::UpdateCursor& event)
{
    // The penalty cursor hides the stage's cursor, which in turn comes before the one the base
    // core would choose.
    if (penaltyRemaining_)
    {
        *event.cursor = CrcString(hobPenaltyCursor);
        return false;
    }
    if (hobLink_ && hobLink_->getCurrentStage() && hobLink_->getCurrentStage()->cursor)
    {
        *event.cursor = CrcString(*hobLink_->getCurrentStage()->cursor);
        return false;
    }
    return ExploreCore::react(event);
}

bool ExploreCoreHob::react(const FsmEvents::KeyboardEvent& event)
{
    // The base core gets the key first, and a key it used never reaches the round's keys.
    if (ExploreCore::react(event))
        return true;
    if (!hobLink_ || event.kind != FsmEvents::KeyboardEvent::KeyDown || !GlobalConfig::instance().devMode_)
        return false;
    switch (event.key)
    {
    case hobFindAllKey:
        hobLink_->findAllTargets();
        return true;
    case hobRestartForgettingKey:
        restartRound(true);
        return false;
    case hobRestartKey:
        restartRound(false);
        return false;
    case hobToggleWinKey:
        hobLink_->setWinAllowed(!hobLink_->isWinAllowed());
        ORB_LOG_WARNING("CHEAT: toggle possibility to win HOB - new value: %s",
                        hobLink_->isWinAllowed() ? "TRUE" : "FALSE");
        return false;
    default:
        return false;
    }
}

bool ExploreCoreHob::react(const LocationEvents::MouseEvent& event)
{
    if (penaltyRemaining_)
        return true;
    if (event.kind == FsmEvents::MouseEvent::LeftPress)
        recordMissAt(event.x, event.y);
    return ExploreCore::react(event);
}

int ExploreCoreHob::react(const FsmEvents::Update& event)
{
    const int rebuild = ExploreCore::react(event);
    pruneMisses(Clock::now());
    if (penaltyPending_)
    {
        location_.postEvent(HudEvents::SetHobPenaltyVisible(true));
        location_.postEvent(FsmEvents::Callbacks::HobPenaltyStart());
        // The countdown below already runs in this same update: a time of 3 with a dt of 0.1
        // leaves 2.9.
        penaltyRemaining_ = penaltyConfig_.hobPenaltyTime_;
        penaltyPending_ = false;
        location_.postEvent(HudEvents::HideExitSection());
    }
    if (penaltyRemaining_)
    {
        *penaltyRemaining_ -= event.dt;
        // A remainder of exactly 0 still counts as penalty, which then ends in the next update
        // with a positive dt.
        if (*penaltyRemaining_ < 0.0f)
        {
            penaltyRemaining_.reset();
            location_.postEvent(HudEvents::SetHobPenaltyVisible(false));
            location_.postEvent(HudEvents::ShowExitSection());
        }
    }
    // Called before the results are combined, so the round can advance even when the base core has
    // already asked for a rebuild.
    const bool nextRound = hobLink_ && hobLink_->startNextRound(false);
    return nextRound || rebuild == 1 ? 1 : 0;
}

void ExploreCoreHob::onBeforeExitSection()
{
    if (hobLink_)
        hobLink_->startNextRound(true);
}

void ExploreCoreHob::recordMissAt(int x, int y)
{
    // A negative coordinate would turn into a huge one in the cast to unsigned below.
    if (x < 0 || y < 0)
        return;
    {
        const std::lock_guard lock(section_.getViewLock());
        if (!section_.isViewInited() || section_.pickObject(static_cast<unsigned>(x), static_cast<unsigned>(y)))
            return;
    }
    const Clock::time_point now = Clock::now();
    // Old misses go first, so the size checked below counts only those inside the window. With 3
    // clicks in 2 seconds, presses at 0, 1 and 1.5 earn a penalty; with the last at 2.0 the first
    // has expired and two remain.
    pruneMisses(now);
    misses_.push_back(now);
    if (misses_.size() >= penaltyConfig_.hobPenaltyClicks_)
    {
        // Each penalty is earned by misses of its own.
        misses_.clear();
        penaltyPending_ = true;
    }
}

void ExploreCoreHob::pruneMisses(Clock::time_point now)
{
    // Misses are stored in time order, so the loop can stop at the first one still young enough.
    while (!misses_.empty())
    {
        const auto ageMicroseconds =
            std::chrono::duration_cast<std::chrono::microseconds>(now - misses_.front()).count();
        // The age is cut to whole milliseconds: 1999999 microseconds become 1.999 seconds, still
        // inside a window of 2.
        const double ageSeconds = static_cast<double>(ageMicroseconds / 1000) / 1000.0;
        if (penaltyConfig_.hobPenaltyClicksTime_ > ageSeconds)
            break;
        misses_.pop_front();
    }
}

// The caller must have checked hobLink_. Drawn ids are cleared before the round is set up again,
// and ResetHob is posted even when there is no current stage.
void ExploreCoreHob::restartRound(bool forgetDrawn)
{
    if (forgetDrawn)
        hobLink_->clearDrawnIds();
    if (const auto& stage = hobLink_->getCurrentStage())
    {
        // Copies are taken so that the arguments do not depend on the stage while initHobRound
        // sets the round up again.
        const std::string roundId = stage->roundId;
        const std::uint32_t stageIndex = stage->stageIndex;
        hobLink_->initHobRound(roundId, stageIndex);
    }
    location_.postEvent(HudEvents::ResetHob());
}
}
