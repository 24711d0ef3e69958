#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/journal_events.h"
#include "game/src/spec/journal/journal_open.h"
#include "game/src/spec/journal/open/journal_open_mode_base.h"

#include "fini/ex/state_impl.h"

#include <optional>
#include <string>

namespace Gamecore
{
class Journal;
}

namespace FsmStates
{
class JournalModeMap;
}

namespace FsmStates::JournalOpenStates
{
// The map mode: places and markers pointed at show their details (a marker
// before a place), a goal marker turns to its goal, a story marker to its
// page, and the map buttons switch maps. Entering marks the maps seen.
class Map : public Fini::Ex::State<JournalOpen, Map, 0, ModeBase>
{
public:
    static constexpr const char* tooltipOwner = "_journal_open_map_";

    Map();
    ~Map() override;

    static void declare(Fini::StateDesc& desc);

    const std::optional<std::string>& getHoveredMarker() const { return hoveredMarker_; }
    // Turns to the goals mode on the current chapter's goal of that marker.
    void onGoalClick(const std::string& name, int mapId);

    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const JournalEvents::BeforeRefreshMapGui& event);
    Fini::Result react(const JournalEvents::AfterRefreshMapGui& event);

private:
    void attachGuiCallbacks();
    void detachGuiCallbacks();
    void onLocationEnter(const std::string& name);
    void onLocationLeave();
    void onMarkerEnter(const std::string& name);
    void onMarkerLeave(const std::string& name);
    void onMarkerClick(const std::string& name);

    JournalModeMap& screen_;
    Gamecore::Journal& model_;
    std::optional<std::string> hoveredLocation_;
    std::optional<std::string> hoveredMarker_;
    bool callbacksAttached_ = false;
};
}
