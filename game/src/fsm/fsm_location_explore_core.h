#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_location_hint_search.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"

#include <boost/noncopyable.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class SceneNode;
class SceneText;
namespace Gamecore::Sections
{
class Explore;
class ExploreObject;
class ExploreObjectState;
}

namespace Gamecore
{
class DriftingHintTarget;
}

namespace FsmStates
{
class GameBase;
class LocationBase;
}

namespace FsmStates::LocationStates
{
// The play of one explore section: it finds the object under the cursor, runs
// that object's Lua handlers for the mouse and for items applied to it,
// answers the cursor and tooltip questions, tracks the hovered object, plays
// glints and the section's idle script, draws the section and offers the
// developer overlays. Its explore state routes the events to it.
class ExploreCore : private boost::noncopyable
{
public:
    // Handler names of the object states' Lua states.
    static constexpr const char* onMouseMove = "onMouseMove";
    static constexpr const char* onLMouseDown = "onLMouseDown";
    static constexpr const char* onLMouseUp = "onLMouseUp";
    static constexpr const char* onRMouseDown = "onRMouseDown";
    static constexpr const char* onRMouseUp = "onRMouseUp";
    static constexpr const char* onMouseEnter = "onMouseEnter";
    static constexpr const char* onMouseLeave = "onMouseLeave";
    static constexpr const char* onInventoryItemApplied = "onInventoryItemApplied";

    ExploreCore(LocationBase& location, GameBase& game, Gamecore::Sections::Explore& section,
                const FsmConfig::Locations& config);
    virtual ~ExploreCore();

    // True when a hint was shown.
    virtual bool react(const HudEvents::HintRequested& event);
    virtual void react(const LocationEvents::GetHoverExploreObject& event);
    virtual void react(const LocationEvents::GotoSection& event);
    virtual void react(const LocationEvents::NotifyHobObjectClicked& event);
    // True when the event is settled (nothing answers here).
    virtual bool react(const LocationEvents::UpdateCursorTooltip& event);
    // Always false: the other states may still name a cursor.
    virtual bool react(const LocationEvents::UpdateCursor& event);
    // True when the key was used.
    virtual bool react(const FsmEvents::KeyboardEvent& event);
    // True when the event is left for others, false when consumed.
    virtual bool react(const LocationEvents::MouseEvent& event);
    // 1 asks the explore state to rebuild itself.
    virtual int react(const FsmEvents::Update& event);
    virtual void render();
    virtual void onBeforeExitSection() {}

    // Searches the section for a hint and shows the first target; true when
    // one was found, shown or not.
    bool tryShowHint(Gamecore::Sections::ExploreObjectState* savedState);
    // The drifting round the hint search asks; none leaves every object to it.
    void setDriftingRound(Gamecore::DriftingHintTarget* round) { driftingRound_ = round; }

    Gamecore::Sections::Explore& getSection() const { return section_; }
    Gamecore::Sections::ExploreObject* getHoveredObject() const { return hoveredObject_; }
    Gamecore::Sections::ExploreObject* getPressedObject() const { return pressedObject_; }
    const std::vector<Gamecore::Sections::ExploreObject*>& getPendingMouseLeaves() const { return pendingMouseLeave_; }
    std::uint32_t getGlintIndex() const { return glintIndex_; }
    float getGlintTimer() const { return glintTimer_; }
    float getIdleTimer() const { return idleTimer_; }
    bool isDropItemPending() const { return dropItemPending_; }
    SceneNode* getMaskOverlay() const { return maskOverlay_; }
    bool hasDebugOverlay() const { return debugOverlay_ != nullptr; }

protected:
    // The developer text overlay: the object under the cursor and the point.
    // Its nodes go with the view they were made in; a rebuilt view is not theirs.
    struct DebugOverlay
    {
        explicit DebugOverlay(Gamecore::Sections::Explore& section);
        ~DebugOverlay();
        DebugOverlay(const DebugOverlay&) = delete;
        DebugOverlay& operator=(const DebugOverlay&) = delete;

        void update(int x, int y);

        Gamecore::Sections::Explore& section_;
        std::uint32_t viewGeneration_;
        SceneNode* root_;
        SceneText* objectText_;
        SceneText* positionText_;
    };

    // The picked object, or none when an object tutorial points elsewhere.
    Gamecore::Sections::ExploreObject* objectAt(int x, int y) const;
    // The stable object's current state receives the handler; false when
    // the object is busy, stateless or the handler is not defined.
    static bool runHandler(Gamecore::Sections::ExploreObject& object, const char* handler);
    void changeHover(Gamecore::Sections::ExploreObject* object);
    void leave(Gamecore::Sections::ExploreObject& object);
    void deliverOwedLeaves();
    void glint();
    bool isCurrentSection() const;
    bool isItemHeld() const;
    void rebuildMaskOverlay();
    void dropMaskOverlay();
    void showLocalHint(const HintSearch::HintTarget& target);
    void showWorldHint(const HintSearch::HintTarget& target);
    // The state's locator on the screen, the section's place added.
    std::array<float, 2> screenPositionOf(Gamecore::Sections::ExploreObjectState& state);

    LocationBase& location_;
    GameBase& game_;
    Gamecore::Sections::Explore& section_;
    const FsmConfig::Locations& config_;
    float glintTimer_ = 0.0f;
    float idleTimer_ = 0.0f;
    Gamecore::Sections::ExploreObject* hoveredObject_ = nullptr;
    std::unique_ptr<DebugOverlay> debugOverlay_;
    std::vector<Gamecore::Sections::ExploreObject*> pendingMouseLeave_;
    bool dropItemPending_ = false;
    SceneNode* maskOverlay_ = nullptr;
    std::uint32_t maskOverlayViewGeneration_ = 0;
    Gamecore::Sections::ExploreObject* pressedObject_ = nullptr;
    std::uint32_t glintIndex_ = 0;
    Gamecore::DriftingHintTarget* driftingRound_ = nullptr;
};
}
