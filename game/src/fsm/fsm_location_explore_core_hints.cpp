/*
 * Answers a hint request for one explore section and turns the best target found into HUD events.
 * A world target saved by an earlier request is tried first, so repeated requests keep leading to
 * the same distant object; if that gives nothing, the search runs again without it. The best
 * candidate then goes one of two ways: a local target runs its script or gets an effect at its
 * position, while a world target is stored in the model and shown as a direction taken from the
 * passage's cursor. NotifyHintUsed is posted only where a script was run or an effect was posted.
 */
#include "game/src/fsm/fsm_location_explore_core.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/location_base.h"
#include "game/src/gamecore/drifting_hint_target.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/model.h"

#include "engine/internals/engine/scene_node.h"
#include "fini/fsm.h"
#include "engine/internals/logger/logger.h"

#include <mutex>
#include <typeinfo>

#include <boost/core/demangle.hpp>

namespace FsmStates::LocationStates
{
bool ExploreCore::react(const HudEvents::HintRequested&)
{
    ORB_LOG_NOTICE("%s: hint requested, searching for targets...", boost::core::demangle(typeid(*this).name()).c_str());
    Gamecore::Model& model = location_.getModel();
    // A stale target is cleared from the model by this call, so null means either that nothing was
    // stored or that the stored object has since changed.
    Gamecore::Sections::ExploreObjectState* saved = HintSearch(model, section_, driftingRound_).takeSavedState();
    if (tryShowHint(saved))
        return true;
    if (saved)
    {
        const std::optional<Gamecore::WorldHintTarget>& target = model.getWorldHintTarget();
        ORB_LOG_WARNING("Could not find a way to saved world hint target (object '%s', state '%s')!",
                        target ? target->getObjectPath().c_str() : "", target ? target->getStateName().c_str() : "");
        // The saved state narrows the world search to itself, so the first miss may only mean that
        // no passage here leads to it. This search admits other remote states; if it fails too,
        // the saved target stays in the model.
        if (tryShowHint(nullptr))
            return true;
    }
    ORB_LOG_NOTICE("NO HINT TARGETS FOUND!");
    return false;
}

bool ExploreCore::tryShowHint(Gamecore::Sections::ExploreObjectState* savedState)
{
    Gamecore::Model& model = location_.getModel();
    const std::vector<HintSearch::HintTarget> candidates =
        HintSearch(model, section_, driftingRound_).findCandidates(savedState);
    if (candidates.empty())
        return false;
    // The candidates are sorted best first, so a local target wins over a world one even while a
    // saved target is being followed.
    const HintSearch::HintTarget& target = candidates.front();
    ORB_CHECK(target.state_);
    ORB_LOG_NOTICE("SELECTED HINT TARGET: object '%s', state '%s', type: %s",
                   target.state_->getObject().getName().c_str(), target.state_->getName().c_str(),
                   target.isWorldHint() ? "WORLD" : "LOCAL");
    if (!target.isWorldHint())
    {
        // A local hint ends the pursuit of a saved world target, which would otherwise steer a
        // later request.
        model.resetWorldHintTarget();
        showLocalHint(target);
        return true;
    }
    // A world hint has at least one remote state, so front() is valid. With a saved state that is
    // the sole entry; otherwise it is the first one found among those of the lowest priority.
    Gamecore::Sections::ExploreObjectState& first = *target.remoteHints_.front();
    ORB_LOG_NOTICE("%d remote glints exist in this direction, selecting first: object '%s', state '%s'",
                   int(target.remoteHints_.size()), first.getObject().getFullPath().c_str(), first.getName().c_str());
    // Path and state name are stored instead of a pointer, and takeSavedState looks both up again.
    // This happens even if showWorldHint then finds no usable cursor.
    model.setWorldHintTarget(first.getObject().getFullPath(), first.getName());
    showWorldHint(target);
    return true;
}

void ExploreCore::showLocalHint(const HintSearch::HintTarget& target)
{
    Gamecore::Sections::ExploreObjectState& state = *target.state_;
    if (const std::optional<std::string>& script = state.getHintScript())
    {
        // The script replaces the effect, and the hidden-object notice at the end is skipped as
        // well.
        game_.getScriptContext().executeLuaScriptReference(*script);
        location_.postEvent(HudEvents::NotifyHintUsed());
        return;
    }
    const std::array<float, 2> locator = screenPositionOf(state);
    Vector2 screenPosition(locator[0], locator[1]);
    HintVfxCallback* effectTarget = nullptr;
    std::int32_t searchableIndex = 0;
    float time = 0.0f;
    if (driftingRound_ && driftingRound_->isRunningInCurrentLocation())
    {
        // An object without an id in the running round keeps the locator position and a zero time.
        if (const std::optional<std::uint32_t> id = driftingRound_->getSearchableObjectId(state.getObject()))
        {
            effectTarget = driftingRound_;
            searchableIndex = std::int32_t(*id);
            float extraWait = 0.0f;
            // The object is frozen for the flight time, and the point returned replaces the
            // locator position. The wait reported back is added to the round's extra time: 0.5 and
            // 0.2 give 0.7.
            const Vector2 point =
                driftingRound_->freezeSearchableObjectForHint(*id, driftingRound_->getHintFlightTime(), extraWait);
            screenPosition = point;
            time = extraWait + driftingRound_->getHintExtraTime();
        }
    }
    location_.postEvent(HudEvents::PlayHintVfx(std::nullopt, screenPosition, effectTarget, searchableIndex, time));
    location_.postEvent(HudEvents::NotifyHintUsed());
    if (section_.isHobRoundActive())
        if (std::optional<HudEvents::NotifyHobHintUsed> notice = HintSearch::hobHintNotice(state.getObject().getName()))
            location_.postEvent(*notice);
}

void ExploreCore::showWorldHint(const HintSearch::HintTarget& target)
{
    Gamecore::Sections::ExploreObjectState& state = *target.state_;
    const std::array<float, 2> screenPosition = screenPositionOf(state);
    const std::optional<CrcString>& ownCursor = state.getObject().getCursorOverride();
    // The object's own cursor takes precedence over the one of its state.
    const std::optional<CrcString>& cursor = ownCursor ? ownCursor : state.getCursor();
    if (!cursor)
    {
        ORB_LOG_ERROR("can't show transit hint - object has no cursor");
        // Leaving here posts nothing, so no charge is used, although tryShowHint still returns
        // true.
        return;
    }
    if (const std::optional<std::int32_t> direction = HintSearch::directionOfCursor(*cursor))
    {
        location_.postEvent(HudEvents::PlayTransitHintVfx(*direction, Vector2(screenPosition[0], screenPosition[1])));
        // Pointing the way is a hint given like any other: it costs the charge.
        location_.postEvent(HudEvents::NotifyHintUsed());
    }
    else
        ORB_LOG_ERROR("can't show transit hint - object has unsupported cursor '%s'", cursor->text.c_str());
}

std::array<float, 2> ExploreCore::screenPositionOf(Gamecore::Sections::ExploreObjectState& state)
{
    std::array<float, 2> position{0.0f, 0.0f};
    {
        // The locator belongs to the view, so it is looked up and read under the view lock.
        // Without a view or locator the position stays 0,0 and the result is the section's corner.
        const std::lock_guard lock(section_.getViewLock());
        if (SceneNode* locator = section_.isViewInited() ? state.getLocator() : nullptr)
            position = {locator->getPosition().x, locator->getPosition().y};
    }
    if (const Gamecore::Section* current = location_.getCurrentSection())
    {
        // A locator at 100,50 in a section whose rect starts at 20,30 gives 120,80.
        position[0] += float(current->getRect().left);
        position[1] += float(current->getRect().top);
    }
    return position;
}
}
